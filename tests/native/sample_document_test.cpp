// The shipped sample document through the attach-time hook and action 23: the invoice file
// must match the checked-in expected bytes (Windows-1250; line feeds here, CRLF on Win32), and
// the invoice checker, which knows nothing of the writer, must read it back. And the document
// format's texts and numbers, parsed into the bytes the host's records and settings hold.
#include "tools/sample/sample_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "export/document_hook.h"
#include "export/invoice_writer.h"
#include "frame/plugin_entries.h"
#include "host/host_types.h"
#include "mismatch/mismatch_list.h"
#include "sim/host_model.h"
#include "tests/common/document_fixture.h"
#include "tests/common/qarn_host_scenarios.h"
#include "tests/common/sample_invoice.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "wt" stores every line feed as CR LF on Win32 and as it is here; the host's file is the Win32
// one.
std::string AsStoredOnWin32(const std::string& bytes) {
#ifdef _WIN32
  return bytes;
#else
  return sample_invoice::WithCrLf(bytes);
#endif
}

class SampleDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Host().Reset();
    ResetPluginState();
    sim::Host().SetFileDirectory(directory_.File("").string());
    std::string error;
    ASSERT_TRUE(sample::LoadDocument(QARN_SAMPLES_DIR "/dokument_zbiorczy.txt", &document_, &error))
        << error;
    sample::ScriptHost(document_);
  }
  void TearDown() override { RestoreDocumentHandler(); }

  int32_t RunAction23() {
    DocumentActionHandler handler = TableActionHandler(sim::Host().Table(kTableDocument));
    int32_t count = static_cast<int32_t>(document_.records.size());
    int32_t source = 0;
    return handler(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 0,
                   reinterpret_cast<uintptr_t>(&source), 0, 0, 0, 0);
  }

  fixture::ScratchDirectory directory_{"sample"};
  sample::Document document_;
};

TEST_F(SampleDocument, InvoiceFileMatchesTheExpectedBytes) {
  ASSERT_EQ(SetDocumentHook(1), 0);
  EXPECT_EQ(RunAction23(), 0);
  const std::string expected = ReadFile(QARN_SAMPLES_DIR "/dokument_zbiorczy.expected.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(sim::Host().FileText(kInvoiceFileName), expected);
  // The success message closes the run; no error was shown on the way.
  EXPECT_TRUE(sim::Host().CallsTo(kOrdHostErrorMessage).empty());
  ASSERT_EQ(sim::Host().CallsTo(kOrdHostMessage).size(), 1u);
  EXPECT_EQ(sim::Host().CallsTo(kOrdHostMessage)[0].ints.back(), 0x5001);
}

TEST_F(SampleDocument, InvoiceFileReadsBackThroughTheChecker) {
  ASSERT_EQ(SetDocumentHook(1), 0);
  EXPECT_EQ(RunAction23(), 0);
  sample_invoice::ExpectSampleReading(AsStoredOnWin32(sim::Host().FileBytes(kInvoiceFileName)),
                                      document_);
}

TEST_F(SampleDocument, WarehouseSearchFindsRecordsByContext) {
  // Warehouse 1, article 501 is in the sample; warehouse 2, article 501 is not.
  struct Case {
    int16_t warehouse;
    int32_t article;
    int expected;
  } cases[] = {{1, 501, 1}, {2, 501, 0}, {2, 777, 1}};
  for (const Case& c : cases) {
    sim::Host().SetContext(c.warehouse, c.article);
    EXPECT_EQ(sim::Host().HostFindRecord(-1, 0), c.expected) << c.warehouse << "/" << c.article;
  }
}

// ---- texts and numbers, parsed --------------------------------------------------------------

namespace doc = document_record;
using qarn_host_scenarios::Repeated;

sample::Document Parsed(const std::string& text) {
  sample::Document document;
  std::string error;
  EXPECT_TRUE(sample::ParseDocument(text, &document, &error)) << error;
  return document;
}

// A record text field's bytes up to its last non-zero one: the text, and anything stray that
// follows it inside the field.
template <size_t Begin, size_t End>
std::string RecordText(const sample::Document& document) {
  if (document.records.empty()) return "(no record)";
  const unsigned char* field = document.records.back().data() + Begin;
  size_t length = End - Begin;
  while (length > 0 && field[length - 1] == 0) --length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

std::string VatText(const sample::Document& document) {
  return document.vat.empty() ? "(no rate)" : document.vat.back().mazoviaText;
}

std::string Today(const sample::Document& document) { return document.today; }

TEST(DocumentTexts, EscapesPutTheirByteAfterTheTextIsConverted) {
  const auto name = &RecordText<doc::kName, doc::kNameEnd>;
  const auto symbol = &RecordText<doc::kSymbol, doc::kSymbolEnd>;
  const auto unit = &RecordText<doc::kUnit, doc::kUnitEnd>;
  const auto classification = &RecordText<doc::kClassification, doc::kClassificationEnd>;
  struct Case {
    const char* name;
    std::string document;
    std::string (*at)(const sample::Document&);
    std::string bytes;  // Mazovia for the record texts and the VAT text, as written for the date
  } cases[] = {
      {"\\r, \\n and \\t", "[Pozycja]\nNazwa=A\\rB\\nC\\tD\n", name, "A\rB\nC\tD"},
      {"\\\\ is one backslash", "[Pozycja]\nNazwa=C:\\\\temp\\\\\n", name, "C:\\temp\\"},
      {"\\x00 is a NUL inside the field", "[Pozycja]\nNazwa=A\\x00B\n", name,
       std::string("A\0B", 3)},
      {"\\xFF and \\xff", "[Pozycja]\nNazwa=\\xFF\\xff\n", name, "\xFF\xFF"},
      {"\\x86 beside \u0105: the same Mazovia byte", "[Pozycja]\nNazwa=\u0105\\x86\n", name,
       "\x86\x86"},
      {"\\xB9 stays 0xB9 (Windows-1250's \u0105), unconverted", "[Pozycja]\nNazwa=\\xB9\n", name,
       "\xB9"},
      {"\\x20 at either end survives the trimming of values", "[Pozycja]\nNazwa=\\x20A B\\x20\n",
       name, " A B "},
      {"plain spaces at either end are trimmed", "[Pozycja]\nNazwa=  A B  \n", name, "A B"},
      {"a name of 121 bytes, all escapes", "[Pozycja]\nNazwa=" + Repeated("\\x41", 121) + "\n",
       name, std::string(121, 'A')},
      {"Symbol", "[Pozycja]\nSymbol=S\\x1A1\n", symbol, std::string("S\x1A") + "1"},
      {"Jm", "[Pozycja]\nJm=\\tszt.\\x7F\n", unit, "\tszt.\x7F"},
      {"PKWIU", "[Pozycja]\nPKWIU=25\\r\\n94\n", classification, "25\r\n94"},
      {"the VAT text, with a Polish letter in Mazovia", "[Vat]\nKod=1\nTekst=23%\\r\\n\u017C\n",
       VatText, "23%\r\n\xA7"},
      {"the date", "Data=2026\\t12\\x1A\n", Today, "2026\t12\x1A"},
      {"the date's plain text stays as written, in UTF-8", "Data=\u0105\\x86\n", Today,
       "\xC4\x85\x86"},
      {"the date: 12 bytes, all escapes", "Data=" + Repeated("\\x20", 12) + "\n", Today,
       std::string(12, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.at(Parsed(c.document)), c.bytes);
  }
}

TEST(DocumentNumbers, NanAndInfinitiesReachTheRecordBytesBesideTheUsualForms) {
  struct Case {
    std::string block;  // a [Pozycja] or [Magazyn] block, its key given below
    const char* key;
    size_t offset;  // in the document record, or in the k9 record for [Magazyn]
  } places[] = {
      {"[Pozycja]\n", "CenaNetto", doc::kNetPrice},
      {"[Pozycja]\n", "CenaBrutto", doc::kGrossPrice},
      {"[Pozycja]\n", "Rabat", doc::kDiscount},
      {"[Pozycja]\n", "Wartosc", doc::kValue},
      {"[Magazyn]\nMag=1\nArtykul=7\n", "CenaNetto", k9_record::kNetPrice},
      {"[Magazyn]\nMag=1\nArtykul=7\n", "CenaBrutto", k9_record::kGrossPrice},
  };
  const double inf = std::numeric_limits<double>::infinity();
  struct Value {
    const char* text;
    double number;  // NaN: any quiet NaN with its sign bit clear
  } values[] = {
      {"nan", std::numeric_limits<double>::quiet_NaN()},
      {"inf", inf},
      {"-inf", -inf},
      {"1e3", 1000},
      {"-5", -5},
      {"+2", 2},
      {"0.125", 0.125},
      {"12.5e-1", 1.25},
  };
  for (const Case& place : places) {
    for (const Value& value : values) {
      SCOPED_TRACE(std::string(place.key) + "=" + value.text + " in " + place.block);
      const sample::Document document = Parsed(place.block + place.key + "=" + value.text + "\n");
      const bool warehouse = !document.warehouse.empty();
      ASSERT_EQ(warehouse ? document.warehouse.size() : document.records.size(), 1u);
      const unsigned char* record =
          warehouse ? document.warehouse[0].record.data() : document.records[0].data();
      double stored = 0;
      std::memcpy(&stored, record + place.offset, sizeof stored);
      if (std::isnan(value.number)) {
        EXPECT_TRUE(std::isnan(stored)) << stored;
        EXPECT_FALSE(std::signbit(stored));
      } else {
        EXPECT_EQ(stored, value.number);
      }
    }
  }
}

}  // namespace
