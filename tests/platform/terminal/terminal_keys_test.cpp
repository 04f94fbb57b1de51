#include "platform/terminal/terminal_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "platform/services/keyboard.h"
#include "support/fixtures.h"

namespace vimba {
namespace {

// The reader on a pipe standing in for the terminal; the keyboard buffer
// shows what was handed over.
class TerminalKeyReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    test::ResetPlatform();
    ASSERT_EQ(pipe2(pipe_, O_NONBLOCK | O_CLOEXEC), 0);
  }
  void TearDown() override {
    for (int fd : pipe_) {
      if (fd >= 0) close(fd);
    }
    test::ResetPlatform();
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(pipe_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  static std::string Buffered() {
    std::string keys;
    while (KeyWaiting()) keys += static_cast<char>(NextKey());
    return keys;
  }
  int Waiting() const {
    int bytes = 0;
    ioctl(pipe_[0], FIONREAD, &bytes);
    return bytes;
  }

  int pipe_[2] = {-1, -1};
};

// The hook sees every key in order and keeps out what it returns false for;
// it may read on and take the next key itself, as the Pause key's hold does.
TEST_F(TerminalKeyReaderTest, TheHookHoldsAndSwallowsTheNextKey) {
  TerminalKeyReader* self = nullptr;
  std::string seen;
  TerminalKeyReader reader(pipe_[0], [&](const PcKeyEvent& key) {
    seen += static_cast<char>(key.character);
    if (key.character != 'p') return true;
    Type("xb");  // typed while held: x ends the hold, b comes after
    while (!self->HasKey()) self->ReadFor(100);
    PcKeyEvent swallowed;
    EXPECT_TRUE(self->TakeKey(swallowed));
    EXPECT_EQ(swallowed.character, 'x');
    return false;
  });
  self = &reader;
  Type("ap");
  EXPECT_TRUE(reader.Pump(false));
  EXPECT_EQ(seen, "apb");
  EXPECT_EQ(Buffered(), "ab");
}

// A flood is taken a read at a time: a pump reads at most 4 KB, and the
// keyboard keeps 15 keys of it and 15 more waiting for room.
TEST_F(TerminalKeyReaderTest, APumpReadsABoundedAmount) {
  TerminalKeyReader reader(pipe_[0]);
  Type(std::string(20000, 'x'));
  EXPECT_TRUE(reader.Pump(false));
  EXPECT_EQ(Waiting(), 20000 - 4096);
  EXPECT_EQ(Buffered(), std::string(30, 'x'));
}

// Bytes read elsewhere (while the terminal was asked what it shows) come
// first; a lone Esc at the end of the input counts as the Esc key.
TEST_F(TerminalKeyReaderTest, FedBytesFirstAndTheEndOfTheInput) {
  TerminalKeyReader reader(pipe_[0]);
  reader.Feed("ab");
  Type("c\x1b");
  close(pipe_[1]);
  pipe_[1] = -1;
  EXPECT_TRUE(reader.Pump(false));
  EXPECT_FALSE(reader.Pump(true));
  EXPECT_TRUE(reader.Ended());
  EXPECT_EQ(Buffered(), "abc\x1b");
}

}  // namespace
}  // namespace vimba
