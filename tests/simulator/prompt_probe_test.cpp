// Where the flow insight looks for a prompt, and what it says of the wave it finds.
#include "simulator/prompt_probe.h"
#include "simulator/wave_image.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace vocara;

TEST(PromptProbe, FindsWavesWhereTheSimulatorLooksAndTellsTheirFormat)
{
    test::TempFolder temp;
    const std::string flowFolder = temp.path().string() + "/";
    // The simulator's own places: the sample waves in the install folder, a full path as it
    // is, any other name beside the flow (Windows separators taken as they come).
    EXPECT_EQ(waveFilePath("Waves\\hello.wav", "/opt/vocara", flowFolder),
              temp.path() / "Waves/hello.wav");
    EXPECT_EQ(waveFilePath("Vocara/Samples/Flows/Waves/a.wav", "/opt/vocara", flowFolder),
              std::filesystem::path("/opt/vocara/Vocara/Samples/Flows/Waves/a.wav"));
    EXPECT_EQ(waveFilePath("/srv/prompts/a.wav", "/opt/vocara", flowFolder),
              std::filesystem::path("/srv/prompts/a.wav"));

    WaveImage phone; // 8 kHz mono 16-bit PCM, two seconds
    phone.data.assign(32000, '\0');
    ASSERT_TRUE(SaveWave(phone, temp / "phone.wav"));
    WaveImage music = phone;
    music.channels = 2;
    music.sampleRate = 44100;
    music.byteRate = 44100 * 4;
    music.blockAlign = 4;
    ASSERT_TRUE(SaveWave(music, temp / "music.wav"));
    WaveImage alaw = phone;
    alaw.formatTag = 6;
    alaw.bitsPerSample = 8;
    alaw.byteRate = 8000;
    alaw.blockAlign = 1;
    alaw.data.assign(8000, '\x55');
    ASSERT_TRUE(SaveWave(alaw, temp / "alaw.wav"));
    test::writeText(temp / "text.wav", "not a wave at all");

    const PromptProbe probe = promptProbe("/opt/vocara", flowFolder);
    const PromptCheck ok = probe("phone.wav");
    EXPECT_TRUE(ok.found && ok.playable);
    EXPECT_EQ(ok.format, "PCM 16-bit mono 8000 Hz");
    EXPECT_DOUBLE_EQ(ok.seconds, 2.0);
    const PromptCheck stereo = probe("music.wav");
    EXPECT_TRUE(stereo.found);
    EXPECT_FALSE(stereo.playable);
    EXPECT_EQ(stereo.format, "PCM 16-bit stereo 44100 Hz");
    const PromptCheck law = probe("alaw.wav");
    EXPECT_TRUE(law.playable);
    EXPECT_EQ(law.format, "A-law mono 8000 Hz");
    EXPECT_DOUBLE_EQ(law.seconds, 1.0);
    const PromptCheck text = probe("text.wav");
    EXPECT_TRUE(text.found);
    EXPECT_FALSE(text.playable);
    EXPECT_EQ(text.format, "not a wave file");
    const PromptCheck gone = probe("gone.wav");
    EXPECT_FALSE(gone.found);
    EXPECT_EQ(gone.path, (temp / "gone.wav").string());
}

TEST(PromptProbe, TheNumberSpeakersFilesAreEveryOneItMayPlay)
{
    const std::vector<std::string> english = spokenPrompts("/opt/vocara", "English");
    auto has = [&](const std::string &name) {
        return std::find(english.begin(), english.end(), "/opt/vocara/Languages/English/" + name) !=
               english.end();
    };
    EXPECT_TRUE(has("Number-7.wav"));
    EXPECT_TRUE(has("Date-31.wav"));
    EXPECT_TRUE(has("December.wav"));
    EXPECT_TRUE(std::is_sorted(english.begin(), english.end()));
    EXPECT_EQ(std::adjacent_find(english.begin(), english.end()), english.end());
}
