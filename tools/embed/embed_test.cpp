/*
 * Checks that embed_testdata returns each embedded file exactly as it is on disk, including CR LF,
 * NUL and high bytes, with a NUL after the end. Lookup must match exact names only, and the file
 * list must be sorted by name.
 */
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "embedded/embed_testdata.hpp"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Embed, FilesComeBackByteForByte) {
  for (const char* name : {"tools/embed/testdata/crlf-latin1.bin", "tools/embed/testdata/utf8.txt"}) {
    SCOPED_TRACE(name);
    auto bytes = embedded::embed_testdata(name);
    ASSERT_TRUE(bytes.has_value());
    // The non-empty check stops a failed read from passing by comparing two empty strings.
    std::string on_disk = read_file(std::string(LUMIRO_TEST_SOURCE_DIR) + "/" + name);
    ASSERT_FALSE(on_disk.empty());
    EXPECT_EQ(std::string(*bytes), on_disk);
  }
}

TEST(Embed, KeepsCrLfNulAndHighBytes) {
  auto bytes = embedded::embed_testdata("tools/embed/testdata/crlf-latin1.bin");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->substr(0, 12), std::string_view("first line\r\n"));
  // The explicit length of 3 keeps the NUL inside the searched bytes; a plain literal would end
  // before it.
  EXPECT_NE(bytes->find(std::string_view("\xe9\xff\0", 3)), std::string_view::npos);
  EXPECT_EQ(bytes->back(), 'd');
  // Reading one byte past size() is valid only because File promises a NUL after the bytes.
  EXPECT_EQ(bytes->data()[bytes->size()], '\0');  // terminated for C interfaces
}

TEST(Embed, LookupIsExactAndSorted) {
  // A name missing its extension, a name missing its leading directories, and an empty name must
  // all fail, since find compares the whole name.
  EXPECT_FALSE(embedded::embed_testdata("tools/embed/testdata/utf8").has_value());
  EXPECT_FALSE(embedded::embed_testdata("testdata/utf8.txt").has_value());
  EXPECT_FALSE(embedded::embed_testdata("").has_value());
  auto files = embedded::embed_testdata_files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_LT(files[0].name, files[1].name);
}

}  // namespace
