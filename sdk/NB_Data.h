// Reads of the remote switches and tuning values. Every read is a preference
// lookup under the key's definition with its packaged default, never cached and
// never touching the network, so a later fetch shows on the next read.
#pragma once

#include <string>

namespace NimbrelSDK {

class NB_Data {
public:
    // The stored integer; the definition's default parsed as a decimal integer otherwise.
    static int GetIntData(const std::string& key);
    // True exactly when the stored integer is 1; the default counts as 1 when it reads "true" in any case.
    static bool GetBoolData(const std::string& key);
    static std::string GetStringData(const std::string& key);
    // The JSON text, for the caller to parse.
    static std::string GetJsonData(const std::string& key);

    // Interstitials ever displayed.
    static int AFInterDisplayedTime();
    static void SetAFInterDisplayedTime(int value);
    static bool MediationEnableAd();
    static void SetMediationEnableAd(bool value);
};

}  // namespace NimbrelSDK
