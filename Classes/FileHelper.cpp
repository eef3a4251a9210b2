#include "FileHelper.h"

#include "engine/UserDefault.h"

// The store writes its file on every set (temporary file, flush, rename), so a set is
// already the flush the game relies on. A set that could not reach the disk keeps the
// value in memory and tries again with the next write; the store logs the failure.

void FileHelper::saveStringDataToSD(const std::string& key, const std::string& value) {
    engine::UserDefault::getInstance()->setStringForKey(key, value);
}

std::string FileHelper::getDataFromSD(const std::string& key, const std::string& defaultValue) {
    return engine::UserDefault::getInstance()->getStringForKey(key, defaultValue);
}

void FileHelper::saveDataToSD(const std::string& key, int value) {
    engine::UserDefault::getInstance()->setIntegerForKey(key, value);
}

int FileHelper::getIntDataFromSD(const std::string& key, int defaultValue) {
    return engine::UserDefault::getInstance()->getIntegerForKey(key, defaultValue);
}
