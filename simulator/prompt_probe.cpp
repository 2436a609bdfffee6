#include "simulator/prompt_probe.h"

#include "document/text_util.h"
#include "simulator/wave_image.h"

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

PromptProbe promptProbe(const std::filesystem::path &installFolder, const std::string &flowFolder)
{
    return [installFolder, flowFolder](const std::string &name) {
        return checkPrompt(waveFilePath(name, installFolder, flowFolder));
    };
}

} // namespace vocara
