/*
 * Registers the first Application object as the global instance, passes the frame interval to the
 * Director, and reports the language and platform.
 */
#include "engine/Application.h"

#include <cstdlib>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}

Application::Application() {
    if (g_application) {
        logWarning("Application: a second application object was made; the first one stays registered");
        return;
    }
    g_application = this;
}

Application::~Application() {
    // A second object never registered itself, so destroying it must leave the first one's pointer
    // alone.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

void Application::setAnimationInterval(float seconds) {
    Director::getInstance()->setAnimationInterval(seconds);
}

std::string Application::getCurrentLanguageCode() {
    // LANG looks like "de_DE.UTF-8"; the code is its first two letters.
    const char* lang = std::getenv("LANG");
    // Checking both characters first keeps the two-character copy inside the string; "C" and
    // "C.UTF-8" fall through to "en".
    if (lang && lang[0] && lang[1] && lang[0] != 'C') return std::string(lang, 2);
    return "en";
}

LanguageType Application::getCurrentLanguage() {
    return getCurrentLanguageCode() == "en" ? LanguageType::ENGLISH : LanguageType::OTHER;
}

// Android compilers define __linux__ too, so __ANDROID__ has to be tested first.
Platform Application::getTargetPlatform() {
#if defined(__ANDROID__)
    return Platform::ANDROID;
#elif defined(__linux__)
    return Platform::LINUX;
#else
    return Platform::OTHER;
#endif
}

}  // namespace engine
