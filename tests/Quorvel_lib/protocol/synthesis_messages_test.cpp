// The synthesis schema as the service sees it: bytes on the wire, the layout of
// the generated types, and how unknown or broken input is read.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include <chrono>
#include <string>
#include <vector>

#include "ai/engine/fastspeech_stub.h"
#include "fastspeech_singing_v3.pb.h"
#include "fragment_feature_v3.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// Writes each byte as two lowercase digits with one space between bytes, so 08 and 94 give "08 94"
// and an empty string stays empty. The loop variable is unsigned because plain char may be signed,
// and a byte such as 0x94 would then shift to a negative index into kDigits.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Compares exact bytes rather than a round trip, because a changed field number would still
// survive writing and reading with the same schema.
TEST(SynthesisMessages, WireBytes) {
    QV::Singing::Phone phone;
    phone.set_id(73);
    phone.set_startframeindex(148);
    // A tag is the field number times eight plus the wire type: 08 is field 1 as a varint, 10 is
    // field 2. 73 fits in one byte, 49. 148 needs two, low seven bits first: 20 with the
    // continuation bit is 94, and the remaining 128 becomes 01. The pitch stays at zero and is
    // therefore not written.
    EXPECT_EQ(Hex(phone.SerializeAsString()), "08 49 10 94 01");

    QV::Singing::RapCtrlInfo unset;
    unset.set_leftpitch(-1);
    unset.set_rightpitch(-1);
    // 0d and 15 are fields 1 and 2 with the 32-bit wire type, and -1.0f is 0xbf800000 sent low
    // byte first. A value of 0 would be left out, while -1 is written.
    EXPECT_EQ(Hex(unset.SerializeAsString()), "0d 00 00 80 bf 15 00 00 80 bf");

    // A control info of 0 and 0 is empty, but the note still carries it.
    QV::Singing::RapNote note;
    // Calling the mutable accessor is enough to mark the submessage as present. 32 is field 6,
    // length-delimited, and 00 is its length.
    note.mutable_rapctrlinfo();
    EXPECT_EQ(Hex(note.SerializeAsString()), "32 00");

    // Repeated numbers go out packed in one length-delimited record.
    QV::Singing::Syllable syllable;
    syllable.add_phoneids(3);
    syllable.add_phoneids(150);
    // The 03 after the tag counts payload bytes, not elements: 3 takes one byte and 150 takes two,
    // 96 01.
    EXPECT_EQ(Hex(syllable.SerializeAsString()), "12 03 03 96 01");
}

TEST(SynthesisMessages, ReadsUnpackedRepeatedNumbers) {
    QV::Singing::Syllable syllable;
    // 10 is field 2 as a plain varint, so each element carries its own tag. A protobuf parser
    // accepts this form for a packed field too and appends the elements in order.
    ASSERT_TRUE(syllable.ParseFromString(std::string("\x10\x03\x10\x04", 4)));
    ASSERT_EQ(syllable.phoneids_size(), 2);
    EXPECT_EQ(syllable.phoneids(1), 4);
}

TEST(SynthesisMessages, KeepsUnknownFieldsOfAReply) {
    QV::Singing::WaveReply reply;
    reply.set_wavedata("RIFF");
    // Field 9 (varint 7) is not in the schema.
    const std::string wire = reply.SerializeAsString() + std::string("\x48\x07", 2);
    QV::Singing::WaveReply parsed;
    ASSERT_TRUE(parsed.ParseFromString(wire));
    EXPECT_EQ(parsed.wavedata(), "RIFF");
    EXPECT_EQ(parsed.SerializeAsString(), wire);
}

TEST(SynthesisMessages, RejectsInvalidUtf8InAString) {
    // phoneName = "\xff" is not UTF-8; waveData, being bytes, may hold it.
    QV::Singing::PredictedPhone phone;
    // The same three bytes go to both messages: field 1, length 1, then ff. The declared type of
    // field 1 alone decides the outcome.
    EXPECT_FALSE(phone.ParseFromString(std::string("\x0a\x01\xff", 3)));
    QV::Singing::WaveReply wave;
    EXPECT_TRUE(wave.ParseFromString(std::string("\x0a\x01\xff", 3)));
}

// Name, number and type of every field, message by message in declaration order:
// the contract with the service.
TEST(SynthesisMessages, SchemaLayout) {
    struct Field {
        const char* name;
        int number;
        FieldDescriptor::Type type;
        bool repeated;
    };
    struct Message {
        const char* name;
        std::vector<Field> fields;
    };
    using T = FieldDescriptor;
    // The loops below pair these rows with the descriptors by position. A message or field
    // declared in the middle of the schema therefore needs its row at the same place here, not at
    // the end.
    const std::vector<Message> expected = {
        {"RapMetadataRequest",
         {{"fontId", 1, T::TYPE_STRING, false},
          {"text", 2, T::TYPE_STRING, false},
          {"rapNotes", 3, T::TYPE_MESSAGE, true},
          {"headSilLenInSec", 4, T::TYPE_FLOAT, false},
          {"tailSilLenInSec", 5, T::TYPE_FLOAT, false},
          {"isUsingNotePitch", 6, T::TYPE_BOOL, false}}},
        {"RapNote",
         {{"lyric", 1, T::TYPE_STRING, false},
          {"startTimeInSec", 2, T::TYPE_FLOAT, false},
          {"endTimeInSec", 3, T::TYPE_FLOAT, false},
          {"tone", 4, T::TYPE_INT32, false},
          {"notePitch", 5, T::TYPE_INT32, false},
          {"rapCtrlInfo", 6, T::TYPE_MESSAGE, false},
          {"phoneIds", 7, T::TYPE_INT32, true}}},
        {"RapMetadataReply",
         {{"predictedPhones", 1, T::TYPE_MESSAGE, true},
          {"f0s", 2, T::TYPE_FLOAT, true},
          {"ctrlInfos", 3, T::TYPE_MESSAGE, true}}},
        {"RapCtrlInfo", {{"leftPitch", 1, T::TYPE_FLOAT, false}, {"rightPitch", 2, T::TYPE_FLOAT, false}}},
        {"SingingBaseMetadataRequest",
         {{"phoneAlignFontId", 1, T::TYPE_STRING, false},
          {"pitchFontId", 2, T::TYPE_STRING, false},
          {"scoreTemplate", 3, T::TYPE_MESSAGE, false}}},
        {"SingingAdditionMetadataRequest",
         {{"scoreTemplate", 1, T::TYPE_MESSAGE, false},
          {"param", 2, T::TYPE_MESSAGE, false},
          {"powerFontId", 3, T::TYPE_STRING, false},
          {"energyFontId", 4, T::TYPE_STRING, false}}},
        {"SingingRequest",
         {{"fontName", 1, T::TYPE_STRING, false},
          {"scoreTemplate", 2, T::TYPE_MESSAGE, false},
          {"isUsingSingingParam", 3, T::TYPE_BOOL, false},
          {"singingParam", 4, T::TYPE_MESSAGE, false}}},
        {"MetadataReply",
         {{"predictedPhones", 1, T::TYPE_MESSAGE, true},
          {"f0s", 2, T::TYPE_FLOAT, true},
          {"pows", 3, T::TYPE_FLOAT, true},
          {"breath", 4, T::TYPE_FLOAT, true},
          {"falsetto", 5, T::TYPE_FLOAT, true},
          {"energy", 6, T::TYPE_FLOAT, true}}},
        {"WaveReply", {{"waveData", 1, T::TYPE_BYTES, false}}},
        {"ScoreTemplate", {{"fragments", 1, T::TYPE_MESSAGE, true}}},
        {"ParameterForMetadata",
         {{"frameCount", 1, T::TYPE_INT32, false},
          {"phones", 2, T::TYPE_MESSAGE, true},
          {"f0", 3, T::TYPE_FLOAT, true}}},
        {"MediaFormat",
         {{"format", 1, T::TYPE_STRING, false},
          {"sampleRate", 2, T::TYPE_INT32, false},
          {"quality", 3, T::TYPE_STRING, false}}},
        {"SingingParameter",
         {{"frameCount", 1, T::TYPE_INT32, false},
          {"logF0", 2, T::TYPE_FLOAT, true},
          {"phones", 3, T::TYPE_MESSAGE, true},
          {"volumeInDb", 4, T::TYPE_FLOAT, true},
          {"aperiodicInDb", 5, T::TYPE_FLOAT, true},
          {"specTransCoef", 6, T::TYPE_FLOAT, true},
          {"powerCoef", 7, T::TYPE_FLOAT, true},
          {"oriF0", 8, T::TYPE_FLOAT, true},
          {"apCoef", 9, T::TYPE_FLOAT, true},
          {"apValue", 10, T::TYPE_FLOAT, true},
          {"energyValue", 11, T::TYPE_FLOAT, true},
          {"powValue", 12, T::TYPE_FLOAT, true},
          {"falsettoValue", 13, T::TYPE_FLOAT, true},
          {"mediaFormat", 14, T::TYPE_MESSAGE, false}}},
        {"Phone",
         {{"id", 1, T::TYPE_INT32, false},
          {"startFrameIndex", 2, T::TYPE_INT32, false},
          {"pitch", 3, T::TYPE_INT32, false}}},
        {"Note", {{"startFrameIndex", 1, T::TYPE_FLOAT, false}, {"pitch", 2, T::TYPE_INT32, false}}},
        {"Syllable", {{"notes", 1, T::TYPE_MESSAGE, true}, {"phoneIds", 2, T::TYPE_INT32, true}}},
        {"Fragment", {{"syllables", 1, T::TYPE_MESSAGE, true}}},
        {"PredictedPhone",
         {{"phoneName", 1, T::TYPE_STRING, false}, {"startTimeInSec", 2, T::TYPE_FLOAT, false}}},
    };

    // Any generated message leads to the descriptor of its whole file; Phone serves only as the
    // way in.
    const FileDescriptor* file = QV::Singing::Phone::descriptor()->file();
    EXPECT_EQ(file->name(), "fastspeech_singing_v3.proto");
    EXPECT_EQ(file->package(), "QV.Singing");
    EXPECT_EQ(file->dependency_count(), 0);
    // The counts must agree before the loop, which indexes expected by m. A failed ASSERT ends the
    // test instead of reading past the vector, and the field count is guarded the same way.
    ASSERT_EQ(file->message_type_count(), static_cast<int>(expected.size()));
    for (int m = 0; m < file->message_type_count(); ++m) {
        const Descriptor* message = file->message_type(m);
        // Adds the message name to failures inside this iteration. Without it a mismatch on
        // startFrameIndex could mean either Phone or Note.
        SCOPED_TRACE(expected[m].name);
        EXPECT_EQ(message->name(), expected[m].name);
        ASSERT_EQ(message->field_count(), static_cast<int>(expected[m].fields.size()));
        for (int f = 0; f < message->field_count(); ++f) {
            const FieldDescriptor* field = message->field(f);
            const Field& want = expected[m].fields[f];
            // Names do not travel in the binary form, but the generated accessors are built from
            // them: startFrameIndex becomes set_startframeindex.
            EXPECT_EQ(field->name(), want.name);
            EXPECT_EQ(field->number(), want.number);
            EXPECT_EQ(field->type(), want.type);
            EXPECT_EQ(field->is_repeated(), want.repeated);
            // Strings, bytes and messages cannot be packed, so predictedPhones is skipped here
            // while f0s is checked.
            if (field->is_repeated() && field->is_packable()) {
                EXPECT_TRUE(field->is_packed()) << field->name();
            }
        }
    }

    ASSERT_EQ(file->service_count(), 1);
    const auto* service = file->service(0);
    // gRPC forms the request path from the full service name and the method name, so a rename
    // breaks calls even if the messages stay the same.
    EXPECT_EQ(service->full_name(), "QV.Singing.FastspeechSinging");
    // Each row holds the method name, its request type and its reply type, in declaration order.
    const std::vector<std::vector<std::string>> methods = {
        {"FetchRapMetadata", "RapMetadataRequest", "RapMetadataReply"},
        {"FetchBaseMetadataInput", "SingingBaseMetadataRequest", "MetadataReply"},
        {"FetchAdditionMetadata", "SingingAdditionMetadataRequest", "MetadataReply"},
        {"FetchWave", "SingingRequest", "WaveReply"},
    };
    ASSERT_EQ(service->method_count(), static_cast<int>(methods.size()));
    for (int i = 0; i < service->method_count(); ++i) {
        const auto* method = service->method(i);
        EXPECT_EQ(method->name(), methods[i][0]);
        EXPECT_EQ(method->input_type()->name(), methods[i][1]);
        EXPECT_EQ(method->output_type()->name(), methods[i][2]);
        EXPECT_FALSE(method->client_streaming() || method->server_streaming());
    }
}

TEST(SynthesisMessages, FragmentRecordSchemaIsRegistered) {
    const FileDescriptor* file =
        google::protobuf::DescriptorPool::generated_pool()->FindFileByName("fragment_feature_v3.proto");
    // The pool knows a file only if its generated code is linked into the program; otherwise the
    // lookup gives null, which must stop the test before the pointer is used.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "quorvel.aiv3");
    ASSERT_EQ(file->message_type_count(), 3);
    // message_type and field take positions counted from zero, so field(13) is the fourteenth and
    // last field. FindFieldByNumber takes the number from the schema instead.
    const Descriptor* feature = file->message_type(2);
    EXPECT_EQ(feature->name(), "ProtoFragmentFeature");
    ASSERT_EQ(feature->field_count(), 14);
    EXPECT_EQ(feature->field(13)->name(), "energyValue");
    EXPECT_EQ(feature->FindFieldByName("fade_start1")->type(), FieldDescriptor::TYPE_DOUBLE);
    EXPECT_EQ(file->message_type(1)->FindFieldByNumber(3)->name(), "consonant_duration");
}

TEST(SynthesisCallDeadline, DefaultsToThirtySeconds) {
    EXPECT_EQ(quorvel::kSynthesisCallDeadline, std::chrono::seconds(30));
    grpc::ClientContext context;
    // Taken before the deadline is set, so the time spent in between can only make the difference
    // larger than 30 s. The upper bound allows one second for that and also fails for a context
    // without a deadline, which lies in the infinite future.
    const auto before = std::chrono::system_clock::now();
    quorvel::SetSynthesisCallDeadline(context);
    const auto left = context.deadline() - before;
    EXPECT_GE(left, std::chrono::seconds(30));
    EXPECT_LT(left, std::chrono::seconds(31));
}

}  // namespace
