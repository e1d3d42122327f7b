/*
 * Copies two switches between memory and the save data; until GetData has run both read false,
 * although a missing key loads as true.
 */
#include "framework/DataManager.h"

#include "engine/storage/Storage.h"

void DataManager::SetUseHaptic(bool value) {
    _useHaptic = value;
    eng::SaveData::Save("Haptic", value);
}

void DataManager::SetUseSound(bool value) {
    _useSound = value;
    eng::SaveData::Save("Sound", value);
}

void DataManager::GetData() {
    _useHaptic = eng::SaveData::Load<bool>("Haptic", true);
    eng::SaveData::Save("Haptic", _useHaptic);
    _useSound = eng::SaveData::Load<bool>("Sound", true);
    eng::SaveData::Save("Sound", _useSound);
}
