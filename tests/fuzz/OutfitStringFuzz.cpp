// Doll data strings as read back from the profile and the gallery save, where
// a damaged file may hold anything: decoding never reaches past the 33 item
// types, and encoding what was decoded gives the text back.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "game/data/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> list = UserData::ConvertStringToListSkinData(text);
    FUZZ_CHECK(list.size() <= static_cast<size_t>(Configs::ITEM_TYPE_COUNT));
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& entry = list[i];
        const std::string word(Configs::ITEM_TYPE_FOLDER_WORDS[i]);
        FUZZ_CHECK(entry.empty() || entry.rfind(word + "/" + word, 0) == 0);
    }
    FUZZ_CHECK(UserData::ConvertListToStringSkinData(list) == text.substr(0, 2 * list.size()));
    return 0;
}
