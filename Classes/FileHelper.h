#pragma once
// The game's only way to the stored settings. Every write is flushed at once.
#include <string>

class FileHelper {
public:
    static void saveStringDataToSD(const std::string& key, const std::string& value);
    static std::string getDataFromSD(const std::string& key, const std::string& defaultValue);
    static void saveDataToSD(const std::string& key, int value);
    static int getIntDataFromSD(const std::string& key, int defaultValue);

    // The writes made while one lives reach the disk together, as one change, when it
    // ends (commit() or the end of its scope): all of them, or none if the disk refuses.
    class Batch {
    public:
        Batch();
        ~Batch();
        bool commit();   // true when the writes are on the disk
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        bool open_ = true;
        bool stored_ = false;
    };

    FileHelper() = delete;
};
