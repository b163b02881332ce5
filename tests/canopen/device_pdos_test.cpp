/*
 * Checks how device data sheets (EDS and DCF files) become a list of PDOs. ReadDevicePdos takes a
 * parsed EdsFile and an optional node-ID and yields DevicePdos, whose entries carry the COB-ID,
 * validity, mapped objects, length, and a status with its problem text. ExpectPdos compares such a
 * list, entry by entry and in order, with rows of Expected. Later tests pass the results on:
 * FramesOfPdos decides which PDOs become frames, ByteOrderSwapMask and SwapGroups turn a mapping
 * into a byte-swap mask and back into groups, and PdoMnemonic builds a short label from the
 * objects' names. Data sheets come from fixture files through Fixture, or from inline text through
 * EdsFile::FromText.
 */
#include "canopen/device_frames.h"
#include "canopen/device_pdos.h"
#include "canopen/eds_file.h"

#include "common/errors.h"
#include "gateway/swap_mask.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using gw::DevicePdo;
using gw::DevicePdos;
using gw::EdsFile;
using gw::MappedObject;
using Status = DevicePdo::Status;

// Reads a data sheet from the canopen folder of the test data; Read throws FileError on a missing
// path, which fails the test.
EdsFile Fixture(const std::string& name) {
    return EdsFile::Read(gwtest::DataPath("canopen/" + name));
}

// What a test expects of a PDO.
struct Expected {
    std::string name;
    std::uint32_t id;
    bool extended;
    bool valid;
    // Compared with Length(); a PDO that maps nothing, such as RPDO3 below, expects 0.
    int length;
    // Usable, NoMapping or Refused; on a mismatch the PDO's problem text is printed as well.
    Status status;
};

void ExpectPdos(const DevicePdos& got, const std::vector<Expected>& expected) {
    // ASSERT ends the test on a count mismatch, so the loop below never indexes past either
    // vector.
    ASSERT_EQ(got.pdos.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Order matters: the i-th PDO read must match the i-th expected row. Each check streams
        // the name, so a failure says which PDO it is.
        const DevicePdo& p = got.pdos[i];
        const Expected& e = expected[i];
        EXPECT_EQ(p.Name(), e.name);
        EXPECT_EQ(p.id, e.id) << e.name;
        EXPECT_EQ(p.extended, e.extended) << e.name;
        EXPECT_EQ(p.valid, e.valid) << e.name;
        EXPECT_EQ(p.Length(), e.length) << e.name;
        EXPECT_EQ(p.status, e.status) << e.name << ": " << p.problem;
    }
}

// The library-written device, as delivered, placed at node 5; and its DCF,
// where TPDO3 is configured valid.
TEST(DevicePdos, ReadsTheLibraryWrittenDeviceAtItsNode) {
    // At node 5 each default COB-ID gets 5 added: TPDO1 is 0x180 + 5 = 0x185 and RPDO4 is 0x500 +
    // 5 = 0x505. TPDO4's 0x18FF0005 is a 29-bit identifier, hence extended.
    const std::vector<Expected> delivered = {
        {"TPDO1", 0x185, false, true, 7, Status::Usable},
        {"TPDO2", 0x285, false, true, 5, Status::Usable},
        {"TPDO3", 0x385, false, false, 1, Status::Usable},
        {"TPDO4", 0x18FF0005, true, true, 4, Status::Usable},
        {"RPDO1", 0x205, false, true, 2, Status::Usable},
        {"RPDO2", 0x305, false, true, 4, Status::Usable},
        {"RPDO3", 0x405, false, true, 0, Status::NoMapping},
        {"RPDO4", 0x505, false, true, 4, Status::Usable},
    };
    // The EDS names no node itself: the node {5} is passed in and comes back in node. Without it,
    // the same file is refused, as a later test shows.
    const DevicePdos eds = gw::ReadDevicePdos(Fixture("io_module.eds"), {5});
    EXPECT_EQ(eds.node, 5);
    ExpectPdos(eds, delivered);

    // The DCF differs only in TPDO3's validity, so the expected rows are copied and that one field
    // is changed.
    std::vector<Expected> configured = delivered;
    configured[2].valid = true;
    // No node is passed here, because the DCF supplies node 5 itself.
    const DevicePdos dcf = gw::ReadDevicePdos(Fixture("io_module_node5.dcf"), {});
    EXPECT_EQ(dcf.node, 5);
    ExpectPdos(dcf, configured);

    // TPDO1's mapped objects in mapping order, each with its index, sub-index, bit count and the
    // object's name from the data sheet.
    const std::vector<MappedObject>& tpdo1 = eds.pdos[0].objects;
    ASSERT_EQ(tpdo1.size(), 4u);
    EXPECT_EQ(tpdo1[0].index, 0x6401);
    EXPECT_EQ(tpdo1[2].sub, 3);
    EXPECT_EQ(tpdo1[2].name, "Analogue input 3");
    EXPECT_EQ(tpdo1[3].bits, 8);
    // RPDO3's mapping record 0x1602 has no entries, which gives the NoMapping status and this
    // exact problem text.
    EXPECT_EQ(eds.pdos[6].problem, "it maps no object (0x1602 has no entries)");

    // Another node: every $NODEID moves with it.
    const DevicePdos node42 = gw::ReadDevicePdos(Fixture("io_module.eds"), {42});
    // Node 42: 0x180 + 42 = 0x1AA for TPDO1 and 0x500 + 42 = 0x52A for RPDO4.
    EXPECT_EQ(node42.pdos[0].id, 0x180u + 42);
    EXPECT_EQ(node42.pdos[7].id, 0x500u + 42);
}

// A DCF's ParameterValues count without a node; with one, its DefaultValues.
TEST(DevicePdos, ConfiguredValuesBeforeDefaultValuesOnlyWithoutANode) {
    const EdsFile dcf = Fixture("handwritten_node5.dcf");
    // Without a node, the ParameterValue entries are read: TPDO1 gets COB-ID 0x1A5 and maps 3
    // objects.
    const DevicePdos configured = gw::ReadDevicePdos(dcf, {});
    ExpectPdos(configured, {{"TPDO1", 0x1A5, false, true, 3, Status::Usable},
                            {"TPDO2", 0x285, false, true, 2, Status::Usable},
                            {"RPDO1", 0x205, false, true, 1, Status::Usable}});
    // Latin-1, as older data sheets are written, becomes UTF-8.
    EXPECT_EQ(gw::PdoMnemonic(configured.pdos[0].objects),
              "Digital inputs 1-8, Temp\u00E9rature 1");

    // Passing node 5 switches to the DefaultValue entries. TPDO1 falls back to 0x185 with one
    // object, TPDO2 becomes not valid and RPDO1 maps nothing.
    const DevicePdos delivered = gw::ReadDevicePdos(dcf, {5});
    ExpectPdos(delivered, {{"TPDO1", 0x185, false, true, 1, Status::Usable},
                           {"TPDO2", 0x285, false, false, 2, Status::Usable},
                           {"RPDO1", 0x205, false, true, 0, Status::NoMapping}});
}

// A node-ID must lie from 1 to 127, whether passed in or read from a DCF; none at all, 0 and 128
// are each refused with DeviceFileError.
TEST(DevicePdos, NodeIdsOutsideTheRangeAreRefused) {
    EXPECT_THROW(gw::ReadDevicePdos(Fixture("io_module.eds"), {}), gw::DeviceFileError);
    EXPECT_THROW(gw::ReadDevicePdos(Fixture("io_module.eds"), {0}), gw::DeviceFileError);
    EXPECT_THROW(gw::ReadDevicePdos(Fixture("io_module.eds"), {128}), gw::DeviceFileError);
    // A minimal DCF: the two required sections, one object so that it describes something, and a
    // NodeID key whose value each case appends.
    const std::string header = "[FileInfo]\n[DeviceInfo]\n[1000]\n[DeviceComissioning]\nNodeID=";
    // 0x80 is 128 in hex and 'five' is no integer; both are refused just like 0 and 128.
    for (const char* node : {"0", "128", "0x80", "five"})
        EXPECT_THROW(gw::ReadDevicePdos(EdsFile::FromText(header + node + "\n", "n.dcf"), {}),
                     gw::DeviceFileError)
            << node;
    // 0x7F = 127, the top of the range, is accepted, so NodeID takes hex.
    EXPECT_EQ(gw::ReadDevicePdos(EdsFile::FromText(header + "0x7F\n", "n.dcf"), {}).node, 127);
}

// Values a data sheet should not hold give the PDO a reason, never a crash.
TEST(DevicePdos, HostileValuesRefuseTheirPdoWithAReason) {
    // Each case is a one-PDO EDS read at node 1. Its one flaw must set the status Refused with
    // exactly the given problem, not throw.
    const std::string header = "[FileInfo]\n[DeviceInfo]\n";
    // A working TPDO1 mapping with one entry: 0x60000108 is index 0x6000, sub-index 1, 8 bits.
    const std::string mapped = "[1A00sub0]\nDefaultValue=1\n[1A00sub1]\nDefaultValue=0x60000108\n";
    const struct {
        std::string objects;
        const char* problem;
    } cases[] = {
        {"[1800sub1]\nDefaultValue=0x10000000000\n" + mapped,
         "its COB-ID '0x10000000000' does not fit 32 bits"},
        {"[1800sub1]\nParameterName=no value\n" + mapped,
         "its COB-ID (0x1800 sub-index 1) has no value"},
        {"[1800sub1]\nDefaultValue=0x1234\n" + mapped,
         "its COB-ID 0x00001234 has bits 11 to 28 set without the flag of a 29-bit identifier"},
        {"[1800sub1]\nDefaultValue=0x181\n[1A00sub0]\nDefaultValue=255\n",
         "it maps 255 objects (0x1A00 sub-index 0), more than the 64 a PDO can hold"},
        {"[1800sub1]\nDefaultValue=0x181\n[1A00sub0]\nDefaultValue=2\n[1A00sub1]\n"
         "DefaultValue=0x60000108\n",
         "its mapping entry 0x1A00 sub-index 2 has no value"},
        {"[1800sub1]\nDefaultValue=0x181\n[1A00sub0]\nDefaultValue=2\n[1A00sub1]\n"
         "DefaultValue=0x64010140\n[1A00sub2]\nDefaultValue=0x60000108\n",
         "its mapped objects take more than the 64 bits of a CAN frame"},
        {"[1A00sub0]\nDefaultValue=0\n",
         "it has mapping parameters (0x1A00) but no communication parameters (0x1800)"},
    };
    // The flaws in order: 2^40 overflows 32 bits; the COB-ID has no value; 0x1234 exceeds 0x7FF
    // without the 29-bit flag; 255 entries are more than 64; the count is 2 but sub-index 2 is
    // missing; 0x40 = 64 bits plus 8 makes 72, over one frame; mapping without communication.
    for (const auto& c : cases) {
        const DevicePdos pdos =
            gw::ReadDevicePdos(EdsFile::FromText(header + c.objects, "h.eds"), {1});
        // A refused PDO still stays in the list, so the count is 1.
        ASSERT_EQ(pdos.pdos.size(), 1u) << c.objects;
        EXPECT_EQ(pdos.pdos[0].status, Status::Refused) << c.objects;
        EXPECT_EQ(pdos.pdos[0].problem, c.problem);
    }
}

// A PDO the device does not use tells so, and fails nothing, whatever else is
// wrong with it; with --all its other faults count.
TEST(FramesOfPdos, AnInvalidPdoIsLeftOutWhateverElseIsWrong) {
    // COB-ID $NODEID + 0x80000180 at node 5 is 0x80000185, and its bit 31 marks the PDO not valid.
    // Its mapping of 255 objects would be refused on its own.
    const EdsFile f = EdsFile::FromText(
        "[FileInfo]\n[DeviceInfo]\n[1800sub1]\nDefaultValue=$NODEID+0x80000180\n[1A00sub0]\n"
        "DefaultValue=255\n",
        "i.eds");
    const DevicePdos pdos = gw::ReadDevicePdos(f, {5});
    // Default options leave the not-valid PDO out with a note and refuse nothing, even though its
    // mapping is faulty.
    const gw::DeviceFrames left = gw::FramesOfPdos(pdos, {});
    EXPECT_FALSE(left.refused);
    EXPECT_EQ(left.notes, std::vector<std::string>{"TPDO1: not valid (COB-ID 0x80000185, bit 31 "
                                                   "set); left out (--all takes it)"});
    // With all set, the PDO is taken, so its 255-object mapping counts: the result is refused and
    // receive stays empty.
    const gw::DeviceFrames all = gw::FramesOfPdos(pdos, {.all = true});
    EXPECT_TRUE(all.refused);
    EXPECT_TRUE(all.receive.empty());
}

// Builds objects of the given bit sizes, all 0x6000 sub-index 1 named 'x'; only the sizes matter
// to the swap mask.
std::vector<MappedObject> Objects(std::initializer_list<int> bits) {
    std::vector<MappedObject> objects;
    for (int b : bits)
        objects.push_back({0x6000, 1, b, "x"});
    return objects;
}

// Each object of 2 to 4 bytes on a byte boundary is one swap group of its
// own bytes, read back by the gateway's rule.
TEST(ByteOrderSwapMask, OneGroupPerMultiByteObject) {
    using G = gw::SwapGroup;
    // Objects are packed from byte 1 in order, so {8, 16} puts the 16-bit object in bytes 2 and 3.
    const struct {
        std::vector<MappedObject> objects;
        std::uint8_t mask;
        std::vector<G> groups;
    } cases[] = {
        {Objects({16, 16, 16, 8}), 0xA8, {{1, 2}, {3, 4}, {5, 6}}},
        {Objects({32, 8}), 0xE0, {{1, 4}}},
        {Objects({8, 16}), 0x40, {{2, 3}}},
        {Objects({24, 8}), 0xC0, {{1, 3}}},
        {Objects({32, 32}), 0xEE, {{1, 4}, {5, 8}}},
        {Objects({16, 16, 16, 16}), 0xAA, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
        {Objects({1, 16, 7}), 0x00, {}}, // not on a byte boundary
        {Objects({12, 4}), 0x00, {}},    // no whole bytes
        {Objects({64}), 0x00, {}},       // 8 bytes: left as the device sends it
        {Objects({8, 8}), 0x00, {}},
    };
    for (const auto& c : cases) {
        // The mask has one bit per frame byte, byte 1 as its top bit, and a byte's bit is set when
        // it joins the next byte of its group. 0xA8 = 1010 1000 sets bytes 1, 3 and 5, giving
        // groups 1-2, 3-4 and 5-6; 0xE0 sets bytes 1 to 3, giving group 1-4.
        EXPECT_EQ(gw::ByteOrderSwapMask(c.objects), c.mask);
        EXPECT_EQ(gw::SwapGroups(c.mask), c.groups);
    }
}

TEST(PdoMnemonic, NamesShortenedToTheCell) {
    auto named = [](std::initializer_list<const char*> names) {
        std::vector<MappedObject> objects;
        for (const char* n : names)
            objects.push_back({0x6000, 1, 8, n});
        return objects;
    };
    // The cases show the rules: names sharing a leading word drop it after the first ('Input 1,
    // 12'), but identical names stay whole. Empty names vanish. Control characters become spaces
    // and ends are trimmed. Past 40 characters the text is cut and ends in an ellipsis.
    const struct {
        std::vector<MappedObject> objects;
        const char* mnemonic;
    } cases[] = {
        {named({"Analogue input 1", "Analogue input 2", "Analogue input 3", "Digital inputs 1-8"}),
         "Analogue input 1, 2, 3, Digital inputs\u2026"},
        {named({"Status word", "Status word", "Position"}), "Status word, Status word, Position"},
        {named({"Input 1", "Input 12", "Inputs"}), "Input 1, 12, Inputs"},
        {named({"", "Speed", ""}), "Speed"}, // dummy entries have no name
        {named({"Tab\there\x01", "  blanks  "}), "Tab here, blanks"},
        {named({"A name of exactly forty characters long.", "More"}),
         "A name of exactly forty characters long\u2026"},
        {named({"Gr\xFC\xDF"
                "e"}),
         "Gr\u00FC\u00DFe"},
    };
    // The Latin-1 literal is split after \xDF because a hex escape would otherwise swallow the
    // following 'e'; the bytes FC and DF come back as UTF-8 ü and ß.
    for (const auto& c : cases)
        EXPECT_EQ(gw::PdoMnemonic(c.objects), c.mnemonic);
}

} // namespace
