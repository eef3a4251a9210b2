#pragma once
// The application object the platform drives. Exactly one exists; constructing it
// registers it. The platform calls applicationDidFinishLaunching once its drawing
// surface is ready, then runs the frame loop.
#include <string>

namespace engine {

enum class LanguageType { ENGLISH, OTHER };
enum class Platform { LINUX, ANDROID, OTHER };

class Application {
public:
    virtual ~Application();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float seconds);
    virtual LanguageType getCurrentLanguage();
    virtual std::string getCurrentLanguageCode();
    virtual Platform getTargetPlatform();
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight) {}

    static Application* getInstance();

protected:
    Application();
};

}  // namespace engine
