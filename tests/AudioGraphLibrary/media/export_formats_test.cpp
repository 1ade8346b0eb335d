#include "media/codec/export_formats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The stored export settings number the formats; the tag writer, the encoder and
// the engine's sample formats find them by extension. Both ways must reach the
// same record, and the option the dialog picks must be one the format offers.
TEST(ExportFormatsTest, EachFormatIsFoundByItsStoredIndexAndByItsExtension) {
  const char* stored[] = {"mp3", "m4a", "wav"};
  ASSERT_EQ(media::ExportFormats().size(), std::size(stored));
  std::set<std::string> extensions;
  for (int index = 0; index < static_cast<int>(std::size(stored)); ++index) {
    const media::ExportFormat* format = media::ExportFormatAt(index);
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->extension, stored[index]);
    EXPECT_EQ(media::ExportFormatOfExtension(format->extension), format);
    EXPECT_TRUE(extensions.insert(format->extension).second) << format->extension;
    EXPECT_GE(format->option_on_pick, 0) << format->name;
    EXPECT_LT(format->option_on_pick, static_cast<int>(format->options.size())) << format->name;
  }
  EXPECT_EQ(media::ExportFormatAt(-1), nullptr);
  EXPECT_EQ(media::ExportFormatAt(3), nullptr);
  EXPECT_EQ(media::ExportFormatOfExtension("WAV"), nullptr);
  EXPECT_EQ(media::ExportFormatOfExtension("flac"), nullptr);
}

}  // namespace
