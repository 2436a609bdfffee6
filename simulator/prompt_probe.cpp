#include "simulator/prompt_probe.h"

#include "document/text_util.h"
#include "simulator/number_parser.h"
#include "simulator/wave_image.h"

#include <set>

namespace vocara {

std::filesystem::path waveFilePath(const std::string &name,
                                   const std::filesystem::path &installFolder,
                                   const std::string &flowFolder)
{
    const std::string slashed = replaceAll(name, "\\", "/");
    const std::string lower = lowerCase(slashed);
    const size_t samples = lower.find("samples");
    const size_t waves = lower.find("waves");
    std::filesystem::path path;
    if (samples != std::string::npos && samples > 0 && waves != std::string::npos && waves > 0)
        path = installFolder.string() + "/" + slashed; // the sample flows shipped with the program
    else if (std::filesystem::path(slashed).is_absolute())
        path = slashed; // chosen with the file dialog
    else
        path = flowFolder + slashed;
    return path.lexically_normal();
}

PromptCheck checkPrompt(const std::filesystem::path &path)
{
    PromptCheck check;
    check.path = path.string();
    std::error_code status;
    if (!std::filesystem::is_regular_file(path, status))
        return check;
    check.found = true;
    const std::optional<WaveImage> wave = LoadWave(path);
    if (!wave) {
        check.format = "not a wave file";
        return check;
    }
    std::string encoding;
    switch (wave->formatTag) {
    case 1:
        encoding = "PCM " + std::to_string(wave->bitsPerSample) + "-bit";
        break;
    case 6:
        encoding = "A-law";
        break;
    case 7:
        encoding = "mu-law";
        break;
    default:
        encoding = "format " + std::to_string(wave->formatTag);
        break;
    }
    const std::string channels = wave->channels == 1 ? "mono"
                                 : wave->channels == 2
                                     ? "stereo"
                                     : std::to_string(wave->channels) + " channels";
    check.format = encoding + " " + channels + " " + std::to_string(wave->sampleRate) + " Hz";
    const bool encodingPlays = (wave->formatTag == 1 && wave->bitsPerSample == 16) ||
                               wave->formatTag == 6 || wave->formatTag == 7;
    check.playable = encodingPlays && wave->channels == 1 && wave->sampleRate == 8000;
    if (wave->byteRate > 0)
        check.seconds = static_cast<double>(wave->data.size()) / wave->byteRate;
    return check;
}

std::vector<std::string> spokenPrompts(const std::filesystem::path &installFolder,
                                       const std::string &language)
{
    // What the speaker says for every kind of value: each whole number to a thousand, the
    // larger groups, a decimal, and every day and month of a date.
    std::set<std::string> names;
    auto speak = [&](const std::string &value, bool whole) {
        NumberParser parser(language, whole);
        parser.Parse(value);
        names.insert(parser.prompts().begin(), parser.prompts().end());
    };
    for (int n = 0; n <= 1000; ++n)
        speak(std::to_string(n), true);
    for (long long n : {2000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 1000000000LL})
        speak(std::to_string(n), true);
    speak("1.5", false);
    for (int day = 1; day <= 31; ++day)
        for (int month = 1; month <= 12; ++month)
            speak(std::to_string(day) + "/" + std::to_string(month) + "/2024", false);
    std::vector<std::string> files;
    const std::filesystem::path folder = installFolder / "Languages" / language;
    for (const std::string &name : names)
        files.push_back((folder / name).string());
    return files;
}

PromptProbe promptProbe(const std::filesystem::path &installFolder, const std::string &flowFolder)
{
    return [installFolder, flowFolder](const std::string &name) {
        return checkPrompt(waveFilePath(name, installFolder, flowFolder));
    };
}

} // namespace vocara
