// libzip, loaded the first time an archive is read or written rather than
// with the program: it brings the OpenSSL crypto library (for encrypted
// archives), whose loading and relocation leave some 1.5 MiB resident in
// every run, though most games never touch an archive.
#pragma once

#include <zip.h>

// Each entry point the archives use, as (member, function).
#define ZIP_LIBRARY_FUNCTIONS(X) \
    X(sourceOpen, zip_source_open) \
    X(sourceSeek, zip_source_seek) \
    X(sourceTell, zip_source_tell) \
    X(sourceRead, zip_source_read) \
    X(sourceClose, zip_source_close) \
    X(errorInit, zip_error_init) \
    X(sourceBufferCreate, zip_source_buffer_create) \
    X(openFromSource, zip_open_from_source) \
    X(errorFini, zip_error_fini) \
    X(sourceFree, zip_source_free) \
    X(sourceKeep, zip_source_keep) \
    X(sourceBuffer, zip_source_buffer) \
    X(fileAdd, zip_file_add) \
    X(setFileCompression, zip_set_file_compression) \
    X(fileSetExternalAttributes, zip_file_set_external_attributes) \
    X(close, zip_close) \
    X(discard, zip_discard) \
    X(getNumEntries, zip_get_num_entries) \
    X(getName, zip_get_name) \
    X(statInit, zip_stat_init) \
    X(statIndex, zip_stat_index) \
    X(fopenIndex, zip_fopen_index) \
    X(fread, zip_fread) \
    X(fclose, zip_fclose) \
    X(open, zip_open)

struct ZipLibrary {
#define ZIP_LIBRARY_MEMBER(member, function) decltype(&::function) member;
    ZIP_LIBRARY_FUNCTIONS(ZIP_LIBRARY_MEMBER)
#undef ZIP_LIBRARY_MEMBER
};

// The library's entry points, loaded on the first call (safe from any
// thread); null when the library or one of its entry points is missing, and
// then `reason` (when given) says which.
const ZipLibrary* ZipLibrary_Get(const char** reason = nullptr);
