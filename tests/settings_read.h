// What the tests of Brimmaloch.ini compare a read's problems with: each as the log words it.
#pragma once

#include <string>
#include <vector>

#include "plugin/settings.h"

namespace settings_read {

inline std::vector<std::string> Problems(const SettingsRead& read) {
    std::vector<std::string> lines;
    for (const SettingsProblem& problem : read.problems) {
        lines.push_back(DescribeProblem(problem));
    }
    return lines;
}

}  // namespace settings_read
