#pragma once

// The settings panel's two switches, kept in the save data under "Sound" and "Haptic". Every write
// saves its key at once, also with an unchanged value.
class DataManager {
public:
    bool UseHaptic() const { return _useHaptic; }
    void SetUseHaptic(bool value);
    bool UseSound() const { return _useSound; }
    void SetUseSound(bool value);

    // Loads both switches (default true) and writes them back.
    void GetData();
    // The same as GetData; nothing calls it.
    void Init() { GetData(); }
    // Does nothing; nothing calls it.
    void SaveData() {}

private:
    bool _useHaptic = false;
    bool _useSound = false;
};
