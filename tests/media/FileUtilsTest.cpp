// The asset search path: folders in order, names that climb out refused, whole-file reads.
#include "MediaTestSupport.h"
#include "engine/FileUtils.h"

using engine::FileUtils;
using mediatest::LogCapture;

namespace {

// Each row gives a name, the full path it must resolve to, and how many log lines the lookup may
// write. The expected path separates a hit from a miss, and the log count separates a plain miss
// (empty, silent) from a refused name (empty, one line).
TEST(FileUtils, ResolvesAlongTheSearchPathAndRefusesClimbingNames) {
    mediatest::TempDir first, second;
    mediatest::writeFile(first.file("both.txt"), "first");
    mediatest::writeFile(second.file("both.txt"), "second");
    mediatest::writeFile(second.file("dir/only-second.txt"), "2");
    mediatest::writeFile(second.file("..dots.txt"), "dots");
    FileUtils* files = FileUtils::getInstance();
    // The second folder is given with a trailing slash, yet the expected paths hold a single one,
    // so joining must not double it.
    files->setSearchPaths({first.path(), second.path() + "/"});

    struct Row { std::string name; std::string expected; size_t logLines; };
    const std::vector<Row> rows = {
        {"both.txt", first.file("both.txt"), 0},
        {"dir/only-second.txt", second.file("dir/only-second.txt"), 0},
        {"..dots.txt", second.file("..dots.txt"), 0},  // dots inside a name are fine
        {"missing.txt", "", 0},
        {"dir", "", 0},                                  // folders are not files
        {"", "", 0},
        {"../" + std::filesystem::path(second.path()).filename().string() + "/both.txt", "", 1},
        {"dir/../both.txt", "", 1},
        {"dir/..", "", 1},
        {std::string("both.txt\0.png", 13), "", 1},
        {second.file("both.txt"), second.file("both.txt"), 0},  // absolute: as given
    };
    for (const Row& row : rows) {
        // A new capture for each row starts the count at zero.
        LogCapture log;
        EXPECT_EQ(files->fullPathForFilename(row.name), row.expected) << row.name;
        EXPECT_EQ(log.lines.size(), row.logLines) << row.name;
    }

    // The folder was listed with a slash and is added here without one, and must still count as
    // the same path. Had it moved to the front, the next read would give "second".
    files->addSearchPath(second.path(), true);
    EXPECT_EQ(files->getStringFromFile("both.txt"), "first") << "a path already listed keeps its place";
    files->setSearchPaths({second.path(), first.path()});
    EXPECT_EQ(files->getStringFromFile("both.txt"), "second");
}

TEST(FileUtils, ReadsWholeFilesBinarySafe) {
    mediatest::TempDir dir;
    // The explicit length keeps the zero bytes; without it the string would end at the first one
    // and be empty.
    std::string bytes("\0\x01\xff\r\n\0end", 8);
    bytes += std::string(200000, 'z');
    mediatest::writeFile(dir.file("blob.bin"), bytes);
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    std::string out;
    ASSERT_TRUE(FileUtils::getInstance()->getDataFromFile("blob.bin", out));
    EXPECT_EQ(out, bytes);
    // The string still holds the blob from the read above, so this also shows that a failed read
    // empties it.
    EXPECT_FALSE(FileUtils::getInstance()->getDataFromFile("nothing.bin", out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("nothing.bin"), "");
}

}  // namespace
