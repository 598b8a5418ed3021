// saver_registry.cpp -- the Windows screensaver's settings in HKCU\Software\Cinderwick\Screen Saver
#include "saver/saver_registry.h"

namespace {

// The values beside the switches, by name.
struct NumberValue {
    // The name under which the value is stored; renaming it would leave what users have saved
    // unread.
    const char* name;
    int32_t SaverSettings::*field;
};
constexpr NumberValue NUMBERS[] = {{"scheme", &SaverSettings::scheme},
                                   {"particles", &SaverSettings::particles},
                                   {"resolution", &SaverSettings::resolution}};

// A stored DWORD, read as the signed number it was written from; false when there is none.
bool ReadValue(HKEY key, const char* name, int32_t* value) {
    // size goes in as the room in data and comes back as the bytes stored, so both type and size
    // are checked before the data counts. A stored 0xFFFFFFFF is read as -1, AUTO_RESOLUTION.
    DWORD type = 0, data = 0, size = sizeof data;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return false;
    *value = static_cast<int32_t>(data);
    return true;
}

bool WriteValue(HKEY key, const char* name, int32_t value) {
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

}  // namespace

SaverSettings LoadSaverSettings() {
    SaverSettings settings;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SAVER_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return settings;
    // The results can be ignored: a value that is not read leaves the default already in settings.
    for (const NumberValue& row : NUMBERS) ReadValue(key, row.name, &(settings.*row.field));
    for (const SaverSwitch& row : saverSwitches) ReadValue(key, row.name, &(settings.*row.field));
    RegCloseKey(key);
    // Mending comes after all the reads, since anyone can edit the registry and the numbers are
    // later used as table rows.
    MendSettings(&settings);
    return settings;
}

// Makes the key on first use and opens it afterwards.
bool SaveSaverSettings(const SaverSettings& settings) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SAVER_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool written = true;
    // WriteValue stands left of the &&, so the remaining values are still written after one has
    // failed.
    for (const NumberValue& row : NUMBERS)
        written = WriteValue(key, row.name, settings.*row.field) && written;
    for (const SaverSwitch& row : saverSwitches)
        written = WriteValue(key, row.name, settings.*row.field) && written;
    RegCloseKey(key);
    return written;
}
