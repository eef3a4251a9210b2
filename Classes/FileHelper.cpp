#include "FileHelper.h"

#include "engine/UserDefault.h"

// The store writes its file on every set (temporary file, flush, rename), so a set is
// already the flush the game relies on. A set that could not reach the disk changes
// nothing, on the disk or in memory; the store logs the failure.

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

FileHelper::Batch::Batch() { engine::UserDefault::getInstance()->beginBatch(); }

FileHelper::Batch::~Batch() { commit(); }

bool FileHelper::Batch::commit() {
    if (open_) stored_ = engine::UserDefault::getInstance()->endBatch();
    open_ = false;
    return stored_;
}
