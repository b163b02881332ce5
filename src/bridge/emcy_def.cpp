/*
 * Loads, checks, orders and writes the EMCY definition document. Each row's eleven texts go into
 * the CAN A or CAN B list chosen by bit 5 of its bypass_set code, which also supplies the enable
 * flag and alias. Writing orders each list by the integer value of its line text, then prints CAN
 * A rows before CAN B rows through EntryDocumentText. The text goes either into a string or
 * straight into an AtomicFileWriter, which is committed only after the whole text has been
 * written. Export and sheet import use the same twelve fields, and the import places texts exactly
 * as given.
 */
#include "bridge/emcy_def.h"

#include "bridge/save_order.h"
#include "common/file_io.h"
#include "common/parse_int.h"
#include "xml/xml_document.h"
#include "xml/xml_text.h"

namespace gw {

int PackBypassSet(bool enable, int alias, EmcyList list) {
    // For example, enable true, alias 5 and CAN B give 10 + 1 + 32 = 43. The alias must stay
    // within 0 to 15 to unpack unchanged; kAliasCount keeps it at 0 to 8.
    return alias * 2 + (enable ? 1 : 0) + (list == EmcyList::CanB ? 32 : 0);
}

BypassSet UnpackBypassSet(int value) {
    // Unpacking 43 gives 43 & 1 = 1, (43 >> 1) & 15 = 5 and 43 & 32 set, so enable, alias 5 and
    // CAN B. Bits above 5 are ignored.
    return {(value & 1) != 0, (value >> 1) & 15, (value & 32) ? EmcyList::CanB : EmcyList::CanA};
}

TClEmcy WithZeroForEmpty(TClEmcy def) {
    for (std::string& t : def.texts)
        if (t.empty())
            t = "0";
    return def;
}

namespace {

void Append(EmcyLists& lists, TClEmcy def, int bypassSet) {
    // The enable flag and alias in `def` are always replaced by the code's, and the code alone
    // picks the list.
    const BypassSet flags = UnpackBypassSet(bypassSet);
    def.enable = flags.enable;
    def.alias = flags.alias;
    // The list line is id_dev as `def` stands at this point. That is "0" for an empty ID when the
    // document is read, but stays empty on import, where no zero is put in.
    std::string line = def.id_dev();
    lists[flags.list].push_back({std::move(line), std::move(def)});
}

} // namespace

BridgeLoad LoadEmcyDefs(const std::string& path, EmcyLists& lists, const ProgressHooks* progress) {
    lists.Clear();
    return ReadEntries(
        path,
        [&](pugi::xml_node row) {
            TClEmcy def;
            for (int i = 0; i < emcydef::kTextCount; ++i)
                def.texts[static_cast<std::size_t>(i)] =
                    AttributeText(row, emcydef::kTextAttributes[i]).value_or("");
            Append(lists, WithZeroForEmpty(std::move(def)),
                   ParseIntText(RequiredAttribute(row, emcydef::kBypassSet)));
        },
        progress,
        [&](std::size_t entries) {
            // Either list may take them all; what is not filled is never touched.
            for (auto& list : lists.lists)
                list.reserve(entries);
        });
}

bool EmcyIdAccepted(const std::string& id, const std::string& oldId, bool force,
                    const std::vector<EmcyItem>& list) {
    // Without `force`, an unchanged ID is accepted without looking at the list. With `force`, the
    // same ID fails when the list holds it, the definition's own line included. For example, "12"
    // over a list holding "12" fails.
    if (!force && id == oldId)
        return true;
    if (id.empty())
        return false;
    for (const EmcyItem& item : list)
        if (item.line == id)
            return false;
    return true;
}

namespace {

std::string BuildEmcyDefDocumentText(const EmcyLists& lists, const EntrySink& sink) {
    // Every key is read before anything is built: a bad line writes nothing.
    std::array<std::vector<std::size_t>, 2> orders;
    // All keys are parsed before the document is started, so a line that is not an integer throws
    // before anything reaches a sink or writer.
    for (int l = 0; l < 2; ++l) {
        std::vector<std::array<std::int64_t, 1>> keys;
        for (const EmcyItem& item : lists.lists[static_cast<std::size_t>(l)])
            keys.push_back({ParseIntText(item.line)});
        // `orders[l]` holds indices into list `l` in the order they are written, not the items
        // themselves.
        orders[static_cast<std::size_t>(l)] =
            SaveOrder(keys, emcydef::kIdCeiling, EqualKeys::LaterFirst);
    }
    // Both lists together are expected, so the text is sized once for the whole document.
    EntryDocumentText doc(emcydef::kSheetName, orders[0].size() + orders[1].size(), sink);
    for (EmcyList l : {EmcyList::CanA, EmcyList::CanB}) {
        for (std::size_t i : orders[static_cast<std::size_t>(l)]) {
            const TClEmcy& def = lists[l][i].def;
            pugi::xml_node row = doc.Append(emcydef::kRow);
            for (int a = 0; a < emcydef::kTextCount; ++a) {
                const std::string& text = def.texts[static_cast<std::size_t>(a)];
                // A text XML cannot hold throws, with a label naming list, line and attribute,
                // such as "From CAN B, ID 7, mask_eq_m1". With a sink, the batches printed before
                // it have already been written.
                RequireXmlText(text, [&] {
                    return std::string(l == EmcyList::CanA ? "From CAN A" : "From CAN B") +
                           ", ID " + lists[l][i].line + ", " + emcydef::kTextAttributes[a];
                });
                row.append_attribute(emcydef::kTextAttributes[a]).set_value(text.c_str());
            }
            // The code is packed from the list being written, not from a stored value, so the list
            // a definition sits in decides its bit 5.
            row.append_attribute(emcydef::kBypassSet)
                .set_value(std::to_string(PackBypassSet(def.enable, def.alias, l)).c_str());
        }
    }
    return doc.Finish();
}

} // namespace

std::string EmcyDefDocumentText(const EmcyLists& lists) {
    return BuildEmcyDefDocumentText(lists, {});
}

void WriteEmcyDefDocument(const EmcyLists& lists, AtomicFileWriter& out) {
    BuildEmcyDefDocumentText(lists, [&out](std::string_view text) { out.Write(text); });
}

void SaveEmcyDefs(const std::string& path, const EmcyLists& lists) {
    AtomicFileWriter out(path);
    WriteEmcyDefDocument(lists, out);
    // Commit is reached only when the whole document was written without a throw.
    out.Commit();
}

std::vector<CsvLine> EmcyDefCsvLines(const EmcyLists& lists) {
    std::vector<CsvLine> lines;
    for (EmcyList l : {EmcyList::CanA, EmcyList::CanB}) {
        // Export keeps list order; only the document written on OK is sorted.
        for (const EmcyItem& item : lists[l]) {
            std::vector<std::string> line(item.def.texts.begin(), item.def.texts.end());
            line.push_back(std::to_string(PackBypassSet(item.def.enable, item.def.alias, l)));
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

CsvLine EmcyDefColumnNames() {
    CsvLine names(std::begin(emcydef::kTextAttributes), std::end(emcydef::kTextAttributes));
    names.push_back(emcydef::kBypassSet);
    return names;
}

std::vector<CsvLine> EmcyDefSheetLines(const EmcyLists& lists) {
    std::vector<CsvLine> lines = EmcyDefCsvLines(lists);
    lines.insert(lines.begin(), EmcyDefColumnNames());
    return lines;
}

SheetImporter EmcyDefImporter(EmcyLists& lists) {
    SheetImporter importer;
    importer.sheetName = emcydef::kSheetName;
    importer.fieldCount = emcydef::kTextCount + 1;
    importer.codeField = emcydef::kTextCount;
    importer.titles = {TitleOfColumns(EmcyDefColumnNames())};
    importer.clear = [&lists] { lists.Clear(); };
    // The code field is parsed before anything is placed. The texts go in as given, without
    // WithZeroForEmpty, so an empty ID gives an empty line.
    importer.place = [&lists](const SheetRecord& fields) {
        const int code = ParseIntText(fields[emcydef::kTextCount]);
        TClEmcy def;
        for (std::size_t i = 0; i < def.texts.size(); ++i)
            def.texts[i] = fields[i];
        Append(lists, std::move(def), code);
        return RecordFate::Placed;
    };
    return importer;
}

} // namespace gw
