/*
 * Holds one folder and opens the preferences and the save data in it on first use. Observers are
 * kept here as well as in the stores, so a store opened later, or reopened after a folder change,
 * still gets them.
 */
#include "engine/storage/Storage.h"

#include "engine/core/JsonFile.h"

namespace eng {
namespace {

std::filesystem::path& DefaultFolder() {
    // A function-local static is built on first call, so it is ready even during static
    // initialisation.
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

Storage::Storage(Engine&) : folder_(DefaultFolder()) {
    if (folder_.empty()) folder_ = DefaultDataFolder("mergeshot");
}

void Storage::SetDefaultFolder(std::filesystem::path folder) {
    DefaultFolder() = std::move(folder);
}

void Storage::SetFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    // Destroys the open stores, so references obtained earlier from prefs() or save() must not be
    // used after this.
    prefs_.reset();
    save_.reset();
}

Prefs& Storage::prefs() {
    if (!prefs_) {
        prefs_ = std::make_unique<Prefs>(Prefs::InFolder(folder_));
        if (prefsObserver_) prefs_->SetObserver(prefsObserver_);
    }
    return *prefs_;
}

SaveStore& Storage::save() {
    if (!save_) {
        save_ = std::make_unique<SaveStore>(SaveStore::InFolder(folder_));
        if (observer_) save_->SetSaveObserver(observer_);
    }
    return *save_;
}

void Storage::SetSaveObserver(SaveStore::SaveObserver observer) {
    observer_ = std::move(observer);
    if (save_) save_->SetSaveObserver(observer_);
}

void Storage::SetPrefsObserver(Prefs::Observer observer) {
    prefsObserver_ = std::move(observer);
    if (prefs_) prefs_->SetObserver(prefsObserver_);
}

}  // namespace eng
