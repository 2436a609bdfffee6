#pragma once

#include "document/flow_insight.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vocara {

// Where the simulator looks for a wave a flow names: the sample flows' waves in the install
// folder, a full path as it is, any other name in the flow's own folder (`flowFolder` ends
// with its separator).
std::filesystem::path waveFilePath(const std::string &name,
                                   const std::filesystem::path &installFolder,
                                   const std::string &flowFolder);

// Whether the wave at `path` is there and plays on Asterisk and in the simulator as it is:
// 8 kHz mono, 16-bit PCM, A-law or mu-law; its format in words and its length.
PromptCheck checkPrompt(const std::filesystem::path &path);

// Every file the number speaker may play in `language`: the prompts of the whole numbers,
// decimals and dates it reads, under the install folder's "Languages" folder.
std::vector<std::string> spokenPrompts(const std::filesystem::path &installFolder,
                                       const std::string &language);

// The prompt check of the flow insight, for a flow in `flowFolder`.
PromptProbe promptProbe(const std::filesystem::path &installFolder, const std::string &flowFolder);

} // namespace vocara
