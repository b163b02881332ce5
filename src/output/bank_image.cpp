/*
 * Packs the three project documents into the gateway's bank image and writes it to disk.
 * BuildBankImage lets ThrowIfUnusable stop on the first failed read or finding and checks the
 * size. It then writes the header with two placeholder offsets and the receive and send records,
 * patching each offset with SetLong once the section before it is done. PutFrames hands each
 * list's count and dimension total on to PutParameters.
 */
#include "output/bank_image.h"

#include "common/errors.h"
#include "common/file_io.h"
#include "common/parse_int.h"
#include "common/project_files.h"
#include "gateway/document_names.h"
#include "gateway/project_documents.h"

#include <cstdint>

namespace gw {

namespace {

void PutByte(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
}

void PutWord(std::string& out, std::uint32_t v) {
    PutByte(out, v);
    PutByte(out, v >> 8);
}

void PutLong(std::string& out, std::uint32_t v) {
    PutWord(out, v);
    PutWord(out, v >> 16);
}

// Overwrites four bytes already appended, so `at` plus 4 must not pass the string's size.
void SetLong(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct ListSummary {
    std::uint32_t count = 0;
    std::uint32_t total = 0; // sum of the dimensions, low 8 bits kept
};

// Appends one record per frame of a list already found sound.
ListSummary PutFrames(std::string& out, const FrameListDocument& doc) {
    ListSummary s;
    for (const FrameRecord& r : doc.records) {
        // Dereferenced unchecked because ThrowIfUnusable has made sure every frame has an integer
        // CobId and Dimension; a Swap that is absent or no integer gives 0.
        const auto cobId = ParseIntText(*r.CobId);
        const auto dimension = ParseIntText(*r.Dimension);
        const auto swap = r.Swap ? ParseIntTextOr(*r.Swap, 0) : 0;
        PutLong(out, static_cast<std::uint32_t>(cobId));
        PutByte(out, static_cast<std::uint32_t>(dimension));
        PutByte(out, static_cast<std::uint32_t>(swap));
        // Only receive records carry this Delete byte, 1 only for the exact text "Y", which is why
        // they take 8 bytes and send records 7.
        if (doc.kind == FrameListKind::Receive)
            PutByte(out, r.Delete && *r.Delete == "Y" ? 1 : 0);
        // The last byte is the sum of the dimensions of the frames before this one, modulo 256:
        // dimensions 8, 4, 2 write 0, 8 and 12 and leave a total of 14.
        PutByte(out, s.total);
        s.total = (s.total + static_cast<std::uint32_t>(dimension)) & 0xFF;
    }
    s.count = static_cast<std::uint32_t>(doc.records.size());
    return s;
}

void PutParameters(std::string& out, const PargenDocument& doc, const ListSummary& receive,
                   const ListSummary& send) {
    auto value = [&](const char* name) {
        // Text throws for a name outside pargen's element list; the value is present because
        // ParameterBlockFindings found nothing. PutByte and PutWord keep only the low 8 or 16
        // bits.
        return static_cast<std::uint32_t>(ParseIntText(*doc.Text(name)));
    };
    using namespace pargen;
    PutByte(out, value(kCanBaud));
    PutByte(out, value(kCanType));
    PutByte(out, value(kCanSendData));
    PutWord(out, value(kCanSendTime));
    PutWord(out, value(kCanTO));
    PutByte(out, value(kProfiID));
    PutByte(out, value(kProfiBaud));
    PutByte(out, value(kProfiFrames));
    PutByte(out, receive.count);
    PutByte(out, receive.total);
    PutByte(out, send.count);
    PutByte(out, send.total);
}

// Stops at the first thing a document of the image cannot give.
void ThrowIfUnusable(const ProjectDocuments& docs) {
    for (const FrameListDocument* list : {&docs.receive, &docs.send}) {
        // The read error is rethrown before the findings so the original XmlError or FileError
        // reaches the caller; a missing document passes both steps.
        list->ThrowIfFailed();
        ThrowFirst(GeneratorFindings(*list, true));
    }
    docs.parameters.ThrowIfFailed();
    ThrowFirst(ParameterBlockFindings(docs.parameters));
}

} // namespace

Findings BankImageFindings(const ProjectDocuments& docs) {
    Findings found = GeneratorFindings(docs.receive, true);
    for (Findings more :
         {GeneratorFindings(docs.send, true), ParameterBlockFindings(docs.parameters)})
        found.insert(found.end(), more.begin(), more.end());
    return found;
}

std::size_t BankImageSize(const ProjectDocuments& docs) {
    // Example: 3 receive frames, 2 send frames and a read pargen.xml give 12 + 24 + 14 + 14 = 64
    // bytes.
    return kBankHeaderSize + kReceiveRecordSize * docs.receive.records.size() +
           kSendRecordSize * docs.send.records.size() +
           (docs.parameters.state == DocumentState::Read ? kParameterBlockSize : 0);
}

BankImage BuildBankImage(const ProjectDocuments& docs) {
    ThrowIfUnusable(docs);
    if (const std::size_t size = BankImageSize(docs); size > kBankImageCapacity)
        throw BankImageTooLarge(size, kBankImageCapacity);
    std::string out;
    out.reserve(BankImageSize(docs));
    // The header holds the offsets of the receive records, the send records and the parameter
    // block, 12, 36 and 50 in the example above; the last is set even without a parameter block,
    // and then equals the image length.
    PutLong(out, kBankHeaderSize);
    PutLong(out, 0); // send records, set below
    PutLong(out, 0); // parameter block, set below
    const ListSummary receive = PutFrames(out, docs.receive);
    SetLong(out, 4, static_cast<std::uint32_t>(out.size()));
    const ListSummary send = PutFrames(out, docs.send);
    SetLong(out, 8, static_cast<std::uint32_t>(out.size()));
    if (docs.parameters.state == DocumentState::Read)
        PutParameters(out, docs.parameters, receive, send);
    return BankImage{std::move(out)};
}

BankImage BuildBankImage(const std::string& projectDir) {
    return BuildBankImage(ReadProjectDocuments(projectDir));
}

void WriteBankImage(const BankImage& image, OutputSink& out) {
    out.Write(image.Bytes);
}

void WriteBankFileTo(const BankImage& image, const std::string& path) {
    AtomicFileSink sink(path);
    WriteBankImage(image, sink);
    sink.Commit();
}

void CreateMissingBinFolder(const std::string& projectDir, const std::string& forFile) {
    const std::string bin = BinFolderPath(projectDir);
    // Something else of that name is left to the write to report.
    std::string reason;
    // A failed creation is overlooked when the folder exists afterwards.
    if (KindOfPath(bin) == PathKind::Missing && !CreateOneFolder(bin, &reason) &&
        !FolderExists(bin))
        throw FileError("Cannot write file '" +
                        (forFile.empty() ? BankFilePath(projectDir) : forFile) + "': " + reason);
}

void WriteBankFile(const std::string& projectDir, const BankImage& image) {
    CreateMissingBinFolder(projectDir);
    WriteBankFileTo(image, BankFilePath(projectDir));
}

} // namespace gw
