/*
 * Checks how messages are put together from a stream that arrives in pieces of arbitrary size. The
 * reader offers room through Space, the caller copies bytes there and reports them with Advance,
 * and once the state is Complete, Take hands the message over and makes the reader ready for the
 * next. Feed plays the part of the socket by running this loop over prepared bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/CopyDataRecord.h"
#include "platform/RendezvousWire.h"

namespace platform::rendezvous {
namespace {

using State = MessageReader::State;

// Feeds the bytes in pieces of at most `piece` bytes; the state after the last one.
State Feed(MessageReader& reader, const std::vector<char>& bytes, std::size_t piece) {
    State state = State::Incomplete;
    // Stops as soon as the state is Complete or Invalid, so bytes may be left unread.
    for (std::size_t at = 0; at < bytes.size() && state == State::Incomplete;) {
        const std::span<char> space = reader.Space();
        // Takes the smallest of the piece, the room offered and what is left, so the copy can't
        // run past either buffer.
        const std::size_t count = std::min({piece, space.size(), bytes.size() - at});
        std::memcpy(space.data(), bytes.data() + at, count);
        state = reader.Advance(count);
        at += count;
    }
    return state;
}

TEST(MessageReaderTest, AssemblesMessagesFromPiecesOfAnySize) {
    const std::vector<char> record = EncodeRecord(*MakeUrlRecord("http://a/"));
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{5}, std::size_t{12}, std::size_t{4096}}) {
        SCOPED_TRACE(piece);
        MessageReader reader;
        EXPECT_EQ(Feed(reader, EncodeMessage(MessageType::CopyData, false, record), piece),
                  State::Complete);
        // A finished message must be taken before the reader offers room again, so bytes of the
        // next one can't mix with it.
        EXPECT_TRUE(reader.Space().empty());
        const Message first = reader.Take();
        EXPECT_EQ(first.type, MessageType::CopyData);
        EXPECT_EQ(first.body, record);
        // The same reader goes on with the next message, an empty body included.
        EXPECT_EQ(Feed(reader, EncodeMessage(MessageType::IsIconic, false, {}), piece),
                  State::Complete);
        EXPECT_TRUE(reader.Take().body.empty());
        // The third message goes through the same reader, which shows that the empty body before
        // it left nothing behind. Its reply flag must arrive as well.
        EXPECT_EQ(
            Feed(reader, EncodeMessage(MessageType::SetForeground, true, std::vector<char>{'\1'}),
                 piece),
            State::Complete);
        const Message reply = reader.Take();
        EXPECT_TRUE(reply.reply);
        EXPECT_EQ(reply.body, std::vector<char>{'\1'});
    }
}

// The reader first asks for the header alone, as the body's size is known only from there. Then it
// asks for exactly the two body bytes, so a read can't swallow the start of the following message.
TEST(MessageReaderTest, NeverAsksForMoreThanTheMessageNeeds) {
    const std::vector<char> bytes =
        EncodeMessage(MessageType::SetForeground, false, std::vector<char>{'a', 'b'});
    MessageReader reader;
    EXPECT_EQ(reader.Space().size(), kMessageHeaderBytes);
    std::memcpy(reader.Space().data(), bytes.data(), kMessageHeaderBytes);
    EXPECT_EQ(reader.Advance(kMessageHeaderBytes), State::Incomplete);
    EXPECT_EQ(reader.Space().size(), 2u);
}

TEST(MessageReaderTest, RefusesABadHeaderBeforeAnyBody) {
    std::vector<char> bytes = EncodeMessage(MessageType::IsIconic, false, {});
    // Spoils the header's first byte. Pieces of 3 bytes also show that the refusal works when the
    // header arrives in parts.
    bytes[0] = 'X';
    MessageReader reader;
    EXPECT_EQ(Feed(reader, bytes, 3), State::Invalid);
    EXPECT_TRUE(reader.Space().empty());
    // Counting bytes it did not offer room for is refused too.
    MessageReader fresh;
    // A fresh reader has room for the header alone, so one byte more can't have been stored.
    EXPECT_EQ(fresh.Advance(kMessageHeaderBytes + 1), State::Invalid);
}

}  // namespace
}  // namespace platform::rendezvous
