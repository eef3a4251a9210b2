// The desktop command line: every option --help and the manual page list is one the parser
// takes, values after '=' read as the next argument, "--" ends the options, and the usage
// line names the program as it was started.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

// Args is taken by value, so the copy lives until the parser has returned. The argv pointers are
// taken after the insert, because a later insert could move the strings and leave them dangling.
// No null pointer closes argv, so the parser has the count alone to go by.
bool parse(std::vector<std::string> args, CommandLine& options, std::string& error) {
    args.insert(args.begin(), "/usr/games/sugar-swap");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parseCommandLine(int(argv.size()), argv.data(), options, error);
}

TEST(CommandLine, EveryListedOptionIsOneTheParserTakes) {
    // A value of the kind each option's help names; a few options need a companion.
    const std::map<std::string, std::string> sample = {
        {"WxH", "540x960"}, {"NAME", "software"}, {"DIR", "/tmp"},  {"FILE", "/tmp/f"},
        {"SECONDS", "5"},   {"N", "3"},           {"W-L", "1-2"},   {"LEVEL", "info"},
        {"T,R,B,L", "10,0,20,0"},
    };
    // Keyed by option name and appended after the option's own value, so --bench-frames is parsed
    // along with --level 1-1.
    const std::map<std::string, std::vector<std::string>> companions = {
        {"--runs", {"--autoplay", "1-1"}},
        {"--bench-frames", {"--level", "1-1"}},
    };
    for (const OptionHelp& option : optionList()) {
        std::vector<std::string> args = {option.name};
        // An empty value text in the list marks an option that takes none, so it is passed alone.
        if (option.value[0] != '\0') {
            // The kinds are the placeholder texts of the help list. This must be an assertion that
            // stops the test, since at() on the next line would throw for a kind missing from the
            // map; a new placeholder needs a sample above.
            ASSERT_TRUE(sample.count(option.value)) << option.name << " takes a value of an unknown kind";
            args.push_back(sample.at(option.value));
        }
        auto more = companions.find(option.name);
        if (more != companions.end()) args.insert(args.end(), more->second.begin(), more->second.end());
        // Made anew for each option, so no setting from the option before it can help this one
        // pass.
        CommandLine options;
        std::string error;
        EXPECT_TRUE(parse(args, options, error)) << option.name << ": " << error;
    }
}

TEST(CommandLine, ValuesAfterAnEqualsSignAndTheEndOfOptions) {
    struct Row {
        std::vector<std::string> args;
        bool ok;
        const char* error;   // part of the message when refused
    };
    const Row rows[] = {
        {{"--window=540x960", "--renderer=opengl", "--data-dir=/tmp/a=b"}, true, ""},
        {{"--headless", "--frames", "3", "--"}, true, ""},
        {{"--", "--headless"}, false, "unexpected argument '--headless'"},
        {{"--headless=yes"}, false, "--headless takes no value"},
        {{"--window="}, false, "--window expects WxH"},
        {{"--data-dir="}, false, "--data-dir needs a non-empty value"},
        {{"--renderer", "vulkan"}, false, "--renderer expects software, opengl or auto"},
        {{"--bogus=1"}, false, "unknown option '--bogus'"},
    };
    for (const Row& row : rows) {
        CommandLine options;
        std::string error;
        const bool ok = parse(row.args, options, error);
        EXPECT_EQ(ok, row.ok) << row.args[0] << ": " << error;
        if (!row.ok) {
            // The message is matched in part, which lets the wording around it change.
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
        }
    }
    CommandLine options;
    std::string error;
    ASSERT_TRUE(parse({"--window=540x960", "--renderer=software", "--data-dir=/tmp/a=b"}, options, error)) << error;
    EXPECT_EQ(options.windowWidth, 540);
    EXPECT_EQ(options.windowHeight, 960);
    EXPECT_EQ(options.renderer, "software");
    EXPECT_EQ(options.dataDir, "/tmp/a=b");   // only the first '=' splits
}

// The name is the last part of the path. An empty or null path has none, and "game" stands in for
// it.
TEST(CommandLine, TheUsageLineAndManualPageNameTheProgramAsStarted) {
    EXPECT_EQ(programName("/usr/games/sugar-swap"), "sugar-swap");
    EXPECT_EQ(programName("./game"), "game");
    EXPECT_EQ(programName(""), "game");
    EXPECT_EQ(programName(nullptr), "game");
    const std::string usage = usageText("sugar-swap", "/usr/share/doc/sugar-swap/automation.md");
    // With a start position of 0, rfind tries the very beginning of the text and nowhere else, so
    // this asks whether the text starts with the line.
    EXPECT_EQ(usage.rfind("usage: sugar-swap [options]\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("interface: /usr/share/doc/sugar-swap/automation.md\n"), std::string::npos) << usage;
    const std::string page = manPageText("sugar-swap", "/usr/share/doc/sugar-swap/automation.md");
    EXPECT_EQ(page.rfind(".TH SUGAR\\-SWAP 6 ", 0), 0u) << page;
    // Every option is an entry of its own, its hyphens escaped for roff.
    for (const OptionHelp& option : optionList()) {
        std::string escaped;
        // Each hyphen becomes a backslash and a hyphen: --headless is looked for as \-\-headless.
        for (const char* c = option.name; *c; ++c) escaped += *c == '-' ? std::string("\\-") : std::string(1, *c);
        // An option with a value is set with .BI and one without with .B, so --window is expected
        // as ".BI \-\-window" and --headless as ".B \-\-headless", each straight after a .TP line.
        EXPECT_NE(page.find(".TP\n.B" + std::string(option.value[0] ? "I " : " ") + escaped), std::string::npos)
            << option.name;
    }
}

}  // namespace
