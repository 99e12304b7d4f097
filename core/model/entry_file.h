#pragma once
// What the entries of one data file share: the path the file was read by,
// its name, its document and what was seen of the file on disk. One record
// per file, in one allocation with its document, which every entry of the
// file points to: a folder may hold thousands of files of one entry each.

#include "core/sys/source_file.h"
#include "core/xml/xml_tree.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

class EntryFile {
public:
    // A file by the path it was given as, with what was seen of it on disk
    // when it was read from a file (`read`; nothing for text that was not).
    EntryFile(std::string_view path, std::optional<SourceFile> read);
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;

    // As the reader was given it.
    const std::string& path() const { return given_path_ ? *given_path_ : source_.listed_path; }
    // The last component of the path.
    std::string_view name() const { return std::string_view(path()).substr(name_at_); }
    // The file's document; null for a record made without one.
    const XmlDocument* document() const { return document_.element_count() ? &document_ : nullptr; }
    // The file as read, whose stamp a save updates after writing it; null
    // when the text was not read from a file.
    SourceFile* source() { return read_ ? &source_ : nullptr; }
    const SourceFile* source() const { return read_ ? &source_ : nullptr; }

    // Where a reader builds the file's document: the record's own, empty
    // until then and kept alive by the pointer returned.
    static std::shared_ptr<XmlDocument> document_to_build(const std::shared_ptr<EntryFile>& file)
    {
        return std::shared_ptr<XmlDocument>(file, &file->document_);
    }

private:
    // The file as read; its listed path is the path as given when the text
    // was not read from a file.
    SourceFile source_;
    // Only when the listed path is not the path as given.
    std::unique_ptr<const std::string> given_path_;
    std::size_t name_at_ = 0;
    bool read_ = false;
    XmlDocument document_;
};

} // namespace tolvex
