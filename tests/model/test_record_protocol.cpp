// What every record type does alike, run over one sample of each (tests/support/record_samples):
// its binary header, reading back what it wrote, its text block, refusing a text stream and
// every cut of its bytes, its write failures, and its place in a whole model file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "format/io.h"
#include "format/messages.h"
#include "havok/solver.h"
#include "model/model_file.h"
#include "model/record_types.h"
#include "tests/support/havok_records.h"
#include "tests/support/record_samples.h"
#include "tests/support/test_support.h"

namespace {

constexpr const char* kFileName = "record.zrf";

std::string BinaryOf(ZR_Object& record) {
  return StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(record.Write(&s), 1); });
}

std::string TextOf(ZR_Object& record) {
  return StreamBytes(Text, [&](ZR_Stream& s) {
    EXPECT_EQ(record.Write(&s), 1);
    EXPECT_EQ(s.indentLevel, 0);
  });
}

// Reads record from bytes as a record of sample's type: from its type on, or after it when the
// caller reads the type. stream is left where the read ended.
int ReadFrom(const RecordSample& sample, const std::string& bytes, ZR_Object& record, ZR_Stream& stream) {
  stream.OpenReadMemory(sample.readsItsType ? bytes : bytes.substr(4), kFileName);
  return record.Read(&stream);
}

int32_t WordAt(const std::string& bytes, size_t offset) {
  int32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes.at(offset + size_t(i)));
  return v;
}

// The records' messages go to capture before any message box is made: under Wine each box is a
// window of its own, and a cut at every byte shows thousands.
ReceivedMessages Receive(MessageCapture& capture) {
  return ReceivedMessages([&capture](const char* text, const char* title) {
    capture.messages.push_back({title ? title : "", text ? text : ""});
  });
}

class RecordProtocol : public testing::TestWithParam<RecordSample> {
 protected:
  std::unique_ptr<ZR_Object> record = GetParam().filled();
};

TEST_P(RecordProtocol, BinaryHeaderGivesTypeVersionAndSize) {
  const std::string bytes = BinaryOf(*record);
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(WordAt(bytes, 0), GetParam().type);
  EXPECT_EQ(WordAt(bytes, 4), record->version);
  const int32_t payload = GetParam().sizeWordIsPayload ? int32_t(bytes.size() - 12) : 0;
  EXPECT_EQ(WordAt(bytes, 8), payload);
  EXPECT_EQ(record->Size(), payload);
}

TEST_P(RecordProtocol, ReadsBackWhatItWrote) {
  const std::string bytes = BinaryOf(*record);
  std::unique_ptr<ZR_Object> back = GetParam().empty();
  MessageCapture capture;
  ZR_Stream stream;
  ASSERT_EQ(ReadFrom(GetParam(), bytes, *back, stream), 1);
  EXPECT_EQ(stream.Remaining(), 0);
  EXPECT_FALSE(stream.ReadFailed());
  EXPECT_TRUE(capture.messages.empty());
  EXPECT_TRUE(capture.debug.empty());
  EXPECT_EQ(back->type, GetParam().type);
  EXPECT_EQ(back->name, record->name);
  // Written again, the same bytes: nothing was lost or changed.
  EXPECT_EQ(BinaryOf(*back), bytes);
}

TEST_P(RecordProtocol, TextFormIsOneBlockUnderItsTypeName) {
  const std::string text = TextOf(*record);
  EXPECT_EQ(text.rfind(std::string(ZR_TypeName(GetParam().type)) + "\r\n{\r\n", 0), 0u) << text;
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
}

TEST_P(RecordProtocol, ReadFromATextStreamFailsSilently) {
  MessageCapture capture;
  std::unique_ptr<ZR_Object> back = GetParam().empty();
  StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(back->Read(&s), 0); });
  EXPECT_EQ(back->Read(nullptr), 0);
  EXPECT_TRUE(capture.messages.empty());
  EXPECT_TRUE(capture.debug.empty());
}

// Every length short of the whole record: the read fails, the stream keeps the failure, and
// the record reports it, in a message or the debugger output. A message that tells more than
// "Error Reading ZR_<record> Data" names the file first.
TEST_P(RecordProtocol, ACutAtEveryByteIsRefused) {
  const std::string bytes = BinaryOf(*record);
  const size_t from = GetParam().readsItsType ? 0 : 4;
  for (size_t cut = from; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(bytes.size()) + " bytes");
    MessageCapture capture;
    const ReceivedMessages received = Receive(capture);
    std::unique_ptr<ZR_Object> back = GetParam().empty();
    ZR_Stream stream;
    EXPECT_EQ(ReadFrom(GetParam(), bytes.substr(0, cut), *back, stream), 0);
    EXPECT_TRUE(stream.ReadFailed());
    EXPECT_FALSE(capture.messages.empty() && capture.debug.empty());
    for (const auto& m : capture.messages) {
      EXPECT_EQ(m.text.rfind("Error Reading ZR_", 0), 0u) << m.text;
      const size_t more = m.text.find(" Data (");
      if (more == std::string::npos)
        EXPECT_EQ(m.text.substr(m.text.size() - 5), " Data") << m.text;
      else
        EXPECT_EQ(m.text.compare(more + 7, strlen(kFileName) + 2, std::string(kFileName) + ", "), 0) << m.text;
    }
    if (HasFailure()) return;
  }
}

TEST_P(RecordProtocol, WriteFailuresNameTheRecord) {
  MessageCapture capture;
  EXPECT_EQ(record->Write(nullptr), 0);
  EXPECT_TRUE(capture.messages.empty());
  // A stream of neither form.
  StreamBytes(Binary, [&](ZR_Stream& s) {
    s.mode = 7;
    EXPECT_EQ(record->Write(&s), 0);
    s.mode = Binary;
  });
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0].text, std::string("Error Writing ") + GetParam().messageName + " Data");
  EXPECT_EQ(capture.messages[0].caption, GetParam().writeTitle);
}

std::string SampleName(const testing::TestParamInfo<RecordSample>& info) { return info.param.label; }

INSTANTIATE_TEST_SUITE_P(EveryRecordType, RecordProtocol, testing::ValuesIn(RecordSamples()), SampleName);

// The types of the object list, in a whole model file. A type without a reader of its own (a
// solver's constraint) stands in a solver of its own.
class RecordInAModelFile : public RecordProtocol {
 protected:
  void SetUp() override {
    row = FindRecordType(GetParam().type);
    ASSERT_TRUE(row);
    own = BinaryOf(*record).size();
    if (!row->make) {
      auto solver = std::make_unique<ZR_HavokConstraintSolver>();
      solver->SetName("Solver");
      solver->constraints.Append(record.release());
      record = std::move(solver);
    }
    bytes = BinaryOf(*record);
  }
  const RecordType* row = nullptr;
  std::string bytes;  // the object list's member
  size_t own = 0;     // the sample's bytes, at its end
};

constexpr size_t kFirstMember = 76;  // of a PhysicsModelBytes file

TEST_P(RecordInAModelFile, ReadsBackAsItsType) {
  ZR_ModelFile model;
  const int32_t listSize = 4 + 12 + WordAt(bytes, 8);
  ASSERT_TRUE(model.ReadBytes(PhysicsModelBytes(1, bytes, listSize), kFileName)) << model.error;
  ASSERT_EQ(model.objects.count, 1);
  EXPECT_EQ(model.objects.head->type, WordAt(bytes, 0));
  EXPECT_EQ(BinaryOf(*model.objects.head), bytes);
}

// A cut anywhere in the sample after the smallest record (its type and version). The list's size word 0 (as
// the physics records' lists give it) leaves each cut to the record's own reading, whose
// failure the error names.
TEST_P(RecordInAModelFile, ACutAtEveryByteIsRefusedNamingTheRecord) {
  const std::string file = PhysicsModelBytes(1, bytes, 0);
  const std::string kind = ZR_TypeName(GetParam().type);
  for (size_t cut = file.size() - own + 8; cut < file.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(file.size()) + " bytes");
    MessageCapture quiet;
    const ReceivedMessages received = Receive(quiet);
    ZR_ModelFile model;
    EXPECT_FALSE(model.ReadBytes(file.substr(0, cut), kFileName));
    EXPECT_EQ(model.error.rfind(std::string(kFileName) + ": offset ", 0), 0u) << model.error;
    EXPECT_NE(model.error.find(kind), std::string::npos) << model.error;
    if (HasFailure()) return;
  }
}

std::vector<RecordSample> ObjectListSamples() {
  std::vector<RecordSample> samples;
  for (const RecordSample& s : RecordSamples())
    if (FindRecordType(s.type)) samples.push_back(s);
  return samples;
}

INSTANTIATE_TEST_SUITE_P(EveryRecordType, RecordInAModelFile, testing::ValuesIn(ObjectListSamples()), SampleName);

// Each row of the record types' table has its sample, of the class the row reads with.
TEST(RecordSamples, EveryRowOfTheTableHasOne) {
  for (const RecordType& row : RecordTypes()) {
    const RecordSample* sample = FindRecordSample(row.type);
    if (!sample) {
      ADD_FAILURE() << "the record type " << row.type << " (" << row.kind << ", " << ZR_TypeName(row.type)
                    << ") has no sample in tests/support/record_samples.cpp";
      continue;
    }
    if (!row.make) continue;
    std::unique_ptr<ZR_Object> made(row.make());
    std::unique_ptr<ZR_Object> empty = sample->empty();
    ASSERT_TRUE(made);
    EXPECT_EQ(typeid(*made), typeid(*empty)) << row.kind;
    EXPECT_EQ(typeid(*sample->filled()), typeid(*empty)) << row.kind;
  }
}

}  // namespace
