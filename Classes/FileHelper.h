#pragma once
// The game's only way to the stored settings. Every write is flushed at once.
#include <string>

class FileHelper {
public:
    static void saveStringDataToSD(const std::string& key, const std::string& value);
    static std::string getDataFromSD(const std::string& key, const std::string& defaultValue);
    static void saveDataToSD(const std::string& key, int value);
    static int getIntDataFromSD(const std::string& key, int defaultValue);

    FileHelper() = delete;
};
