// The plug-in as the host uses it: load, attach, document action 23 on a document, detach. The
// collective invoice file is compared byte for byte (Windows-1250, CRLF line ends).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "export/document_hook.h"
#include "host/host_types.h"
#include "sim/win32/plugin_host.h"
#include "tests/common/document_fixture.h"
#include "tests/wine/frame_test_support.h"

namespace {

using plugin_host::PluginHost;

// One document record, in the host's scales.
struct Position {
  // Text fields reach the record through WriteText, so they are stored in Mazovia with a
  // terminating zero. A position with an empty name is left out of the file, as the second entry
  // shows.
  const char* name;  // UTF-8
  const char* symbol;
  const char* unit;
  // 250000 thousandths is written as Ilosc=250.000 and -2000 as Ilosc=-2.000. A quantity of zero
  // leaves the position out of the file.
  int32_t quantity;  // thousandths
  // 5000 thousandths is written as Rabat=5.00, and -0.0 is written as Rabat=0.00.
  double discount;   // thousandths
  // The exported unit price is the value divided by the quantity. For example, 1125000
  // ten-thousandths is 112.50, and over 250.000 pieces that gives CenaNetto=0.45. Adding 23% gives
  // 0.5535, written as 0.55. Likewise, -858000 over -2.000 gives 42.90 net and 52.77 gross.
  double value;      // ten-thousandths, net
  // The third position has value 0 and warehouse 1. Its exported prices come from the record given
  // to SetFindResult (189900 gives 18.99 and 233577 gives 23.36), not from its own 150000 and
  // 184500.
  double netPrice;   // ten-thousandths, the record's own
  double grossPrice;
  // This is the VAT code whose text is set with SetVatText: code 1 is written as Vat=23% and code
  // 3 as Vat=zw.
  uint16_t vat;
  const char* classification;
  // This field is read as signed: 0xFFFF comes out as Mag=-1.
  uint16_t warehouse;
  uint16_t article;
};

// Copies text.size() + 1 bytes, so the converted text's terminating zero lands in the record as
// well.
void WriteText(std::vector<unsigned char>& record, size_t at, const char* utf8) {
  const std::string text = sim::Utf8ToMazovia(utf8);
  std::memcpy(record.data() + at, text.c_str(), text.size() + 1);
}

// Starts from a zero-filled record of kSize bytes, so any byte no field covers stays 0. Each field
// goes to its document_record offset.
std::vector<unsigned char> Record(const Position& p) {
  namespace r = document_record;
  std::vector<unsigned char> record(r::kSize, 0);
  WriteText(record, r::kName, p.name);
  WriteText(record, r::kSymbol, p.symbol);
  WriteText(record, r::kUnit, p.unit);
  WriteText(record, r::kClassification, p.classification);
  WriteAt(record.data(), r::kQuantity, p.quantity);
  WriteAt(record.data(), r::kDiscount, p.discount);
  WriteAt(record.data(), r::kValue, p.value);
  WriteAt(record.data(), r::kNetPrice, p.netPrice);
  WriteAt(record.data(), r::kGrossPrice, p.grossPrice);
  WriteAt(record.data(), r::kVatCode, p.vat);
  WriteAt(record.data(), r::kWarehouse, p.warehouse);
  WriteAt(record.data(), r::kArticleKey, p.article);
  return record;
}

// UTF-8 lines, the file's fixed lines and then its positions', joined with CRLF, as the
// text-mode file holds them, in Windows-1250.
std::string FileText(const std::vector<std::string>& header,
                     const std::vector<std::string>& positions) {
  // Every line, the last one included, ends in CRLF. Only the joined text is converted to
  // Windows-1250, so the expected bytes match the file the plug-in writes in text mode.
  std::string text;
  for (const std::string& line : header) text += line + "\r\n";
  for (const std::string& line : positions) text += line + "\r\n";
  return sim::Utf8ToWindows1250(text);
}

TEST(FrameEndToEndTest, CollectiveInvoiceFromLoadToDetach) {
  PluginHost host;
  // The model is shared with the loaded plug-in. Everything set on it here is what the plug-in's
  // host calls will see.
  sim::HostModel& model = sim::Host();
  // A directory of this process's own, so that no other test's file is in the way.
  std::string directory = frame_test::TemporaryFile("qarn_frame_end_to_end");
  // CreateDirectoryA fails if the directory already exists, for example after an earlier run that
  // stopped before the cleanup at the end of this test.
  ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr)) << GetLastError();
  model.SetFileDirectory(directory);
  // VAT texts are stored in Mazovia, as the host keeps them. Code 3 gets rate 0, so the sample's
  // gross price equals its net price.
  model.SetVatText(1, sim::Utf8ToMazovia("23%"));
  model.SetVatText(3, sim::Utf8ToMazovia("zw"));
  model.SetVatRate(3, 0);
  // This is a zeroed k9 record that carries only the two prices used for the position that has no
  // value of its own.
  std::vector<unsigned char> k9(k9_record::kSize, 0);
  WriteAt(k9.data(), k9_record::kNetPrice, 189900.0);
  WriteAt(k9.data(), k9_record::kGrossPrice, 233577.0);
  model.SetFindResult(1, k9);

  // Seven records go in, and five come out as [Poz01] to [Poz05]. Section numbers follow the
  // exported positions, so the dropped second and fifth records leave no gaps.
  const Position positions[] = {
      // A negative-zero discount still reads 0.00.
      {"Śruba M8x40 ocynkowana", "SR-M8-40", "szt.", 250000, -0.0, 1125000, 0, 0, 1, "25.94.11.0",
       1, 0},
      // No name: not exported.
      {"", "", "", 1000, 0, 10000, 0, 0, 1, "", 0, 0},
      {"Łożysko kulkowe 6204-2RS", "ŁOŻ-6204", "szt.", 12000, 5000, 3600000, 0, 0, 1, "28.15.10.0",
       1, 0},
      // No value of its own: the warehouse price table gives the prices.
      {"Przekładnia ślimakowa 1:30", "PRZ-SL-30", "szt.", 1000, 0, 0, 150000, 184500, 1,
       "28.15.24.0", 1, 501},
      // Zero quantity: not exported.
      {"Uszczelka gumowa fi 50", "USZ-50", "szt.", 0, 0, 0, 0, 0, 1, "", 0, 0},
      // A return: negative quantity, warehouse 0xFFFF.
      {"Zwrot: pas klinowy A-1250", "PAS-A1250", "szt.", -2000, 0, -858000, 0, 0, 1, "22.19.40.0",
       0xFFFF, 0},
      // A free sample returned: its unit value and its own prices are negative zeros.
      {"Próbka gratis", "PRB", "opak.", -1000, 0, 0, -0.0, -0.0, 3, "", 0, 0},
  };
  // Records go to the model in array order, which is the order the plug-in reads and numbers them
  // in.
  std::vector<std::vector<unsigned char>> records;
  for (const Position& p : positions) records.push_back(Record(p));
  model.SetDocumentRecords(records);

  ASSERT_TRUE(host.Load(frame_test::PluginPath())) << "error " << host.LoadError();
  // A non-null context makes the call an attach. A null one detaches, as the lifecycle tests show.
  int context = 1;
  char name[kPluginNameSize];
  ASSERT_EQ(host.Attach(&context, name), 0);
  // After attach the document table's slot must hold the plug-in's hook instead of the model's
  // default handler. Otherwise the action call below would never reach the plug-in.
  const HostTable table = model.Table(kTableDocument);
  const DocumentActionHandler handler = TableActionHandler(table);
  ASSERT_NE(handler, sim::HostModel::DefaultActionHandler());

  // The host's C-convention call with eleven arguments: the 3rd is the count's address, the
  // 6th, the 7th's value and the 8th go on to HostReadRecord.
  int32_t count = static_cast<int32_t>(records.size());
  // Its address goes in as the 7th argument.
  int32_t source = 4;
  // Clearing the call log first means only the calls this action makes are checked below.
  model.ClearCalls();
  // Action kActionCollectiveInvoice is handled by the plug-in itself and answers 0.
  EXPECT_EQ(handler(kActionCollectiveInvoice, 0, reinterpret_cast<uintptr_t>(&count), 0, 0, 6,
                    reinterpret_cast<uintptr_t>(&source), 8, 0, 0, 0),
            0);

  // The whole file is compared byte for byte, fixed header lines included.
  EXPECT_EQ(model.FileBytes("qarn_zak_fakt_zbiorcza.txt"),
            FileText(fixture::InvoiceHeaderLines(), {"[Poz01]",
                                                     "Nazwa=Śruba M8x40 ocynkowana",
                                                     "Symbol=SR-M8-40",
                                                     "Jm=szt.",
                                                     "Ilosc=250.000",
                                                     "PKWIU=25.94.11.0",
                                                     "Rabat=0.00",
                                                     "Vat=23%",
                                                     "CenaNetto=0.45",
                                                     "CenaBrutto=0.55",
                                                     "Mag=1",
                                                     "[Poz02]",
                                                     "Nazwa=Łożysko kulkowe 6204-2RS",
                                                     "Symbol=ŁOŻ-6204",
                                                     "Jm=szt.",
                                                     "Ilosc=12.000",
                                                     "PKWIU=28.15.10.0",
                                                     "Rabat=5.00",
                                                     "Vat=23%",
                                                     "CenaNetto=30.00",
                                                     "CenaBrutto=36.90",
                                                     "Mag=1",
                                                     "[Poz03]",
                                                     "Nazwa=Przekładnia ślimakowa 1:30",
                                                     "Symbol=PRZ-SL-30",
                                                     "Jm=szt.",
                                                     "Ilosc=1.000",
                                                     "PKWIU=28.15.24.0",
                                                     "Rabat=0.00",
                                                     "Vat=23%",
                                                     "CenaNetto=18.99",
                                                     "CenaBrutto=23.36",
                                                     "Mag=1",
                                                     "[Poz04]",
                                                     "Nazwa=Zwrot: pas klinowy A-1250",
                                                     "Symbol=PAS-A1250",
                                                     "Jm=szt.",
                                                     "Ilosc=-2.000",
                                                     "PKWIU=22.19.40.0",
                                                     "Rabat=0.00",
                                                     "Vat=23%",
                                                     "CenaNetto=42.90",
                                                     "CenaBrutto=52.77",
                                                     "Mag=-1",
                                                     "[Poz05]",
                                                     "Nazwa=Próbka gratis",
                                                     "Symbol=PRB",
                                                     "Jm=opak.",
                                                     "Ilosc=-1.000",
                                                     "PKWIU=",
                                                     "Rabat=0.00",
                                                     "Vat=zw",
                                                     "CenaNetto=0.00",
                                                     "CenaBrutto=0.00",
                                                     "Mag=0"}));
  // Exactly one host message, with a title and the saved file's name in Mazovia, reports the save.
  const std::vector<sim::Call> messages = model.CallsTo(kOrdHostMessage);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].texts,
            (std::vector<std::string>{"Uwaga", sim::Utf8ToMazovia("Zapisano fakturę do pliku "
                                                                  "qarn_zak_fakt_zbiorcza.txt")}));
  // The plug-in handled the action, so the host's own handler was never called.
  EXPECT_TRUE(model.CallsTo(sim::HostModel::kHandlerOrdinal).empty());

  // Any other action reaches the host's own handler with its eleven arguments.
  model.ClearCalls();
  // The forwarded handler's result, 17, must come back unchanged from the hook.
  model.SetHandlerResult(17);
  EXPECT_EQ(handler(5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 17);
  const std::vector<sim::Call> forwarded = model.CallsTo(sim::HostModel::kHandlerOrdinal);
  ASSERT_EQ(forwarded.size(), 1u);
  // All eleven arguments reach the host's handler in their original order.
  EXPECT_EQ(forwarded[0].ints, (std::vector<int64_t>{5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  EXPECT_EQ(host.Detach(), 0);
  // Detach puts the model's default handler back in the slot.
  EXPECT_EQ(TableActionHandler(table), sim::HostModel::DefaultActionHandler());
  // The file and directory are removed only when the test gets this far, because the ASSERTs above
  // return early.
  DeleteFileA((directory + "\\qarn_zak_fakt_zbiorcza.txt").c_str());
  RemoveDirectoryA(directory.c_str());
}

}  // namespace
