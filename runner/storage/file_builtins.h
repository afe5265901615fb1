// The file built-ins: text and binary files by id, files and folders by
// name, directory searches, file names, the command line's parameters and
// the environment, and the INI built-ins (the File group of the registry).
#pragma once

#include "runner/core/routines.h"

using FileBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Closes every open binary file, saving the writable ones.
void FileBin_CloseAll();
// Forgets every open file and the directory search without saving (tests
// and resets).
void FileTables_Clear();
// Forgets the open INI document without saving it.
void Ini_CloseForTests();

FileBuiltin F_FileBinOpen;             // file_bin_open
FileBuiltin F_FileBinRewrite;          // file_bin_rewrite
FileBuiltin F_FileBinClose;            // file_bin_close
FileBuiltin F_FileBinPosition;         // file_bin_position
FileBuiltin F_FileBinSize;             // file_bin_size
FileBuiltin F_FileBinSeek;             // file_bin_seek
FileBuiltin F_FileBinReadByte;         // file_bin_read_byte
FileBuiltin F_FileBinWriteByte;        // file_bin_write_byte
FileBuiltin F_FileTextOpenFromString;  // file_text_open_from_string
FileBuiltin F_FileTextOpenRead;        // file_text_open_read
FileBuiltin F_FileTextOpenWrite;       // file_text_open_write
FileBuiltin F_FileTextOpenAppend;      // file_text_open_append
FileBuiltin F_FileTextClose;           // file_text_close
FileBuiltin F_FileTextReadString;      // file_text_read_string
FileBuiltin F_FileTextReadReal;        // file_text_read_real
FileBuiltin F_FileTextReadln;          // file_text_readln
FileBuiltin F_FileTextEof;             // file_text_eof
FileBuiltin F_FileTextEoln;            // file_text_eoln
FileBuiltin F_FileTextWriteString;     // file_text_write_string
FileBuiltin F_FileTextWriteReal;       // file_text_write_real
FileBuiltin F_FileTextWriteln;         // file_text_writeln
FileBuiltin F_FileExists;              // file_exists
FileBuiltin F_FileDelete;              // file_delete
FileBuiltin F_FileRename;              // file_rename
FileBuiltin F_FileCopy;                // file_copy
FileBuiltin F_DirectoryExists;         // directory_exists
FileBuiltin F_DirectoryCreate;         // directory_create
FileBuiltin F_DirectoryDestroy;        // directory_destroy
FileBuiltin F_FileFindFirst;           // file_find_first
FileBuiltin F_FileFindNext;            // file_find_next
FileBuiltin F_FileFindClose;           // file_find_close
FileBuiltin F_FileAttributes;          // file_attributes
FileBuiltin F_FilenameName;            // filename_name
FileBuiltin F_FilenamePath;            // filename_path
FileBuiltin F_FilenameDir;             // filename_dir
FileBuiltin F_FilenameDrive;           // filename_drive
FileBuiltin F_FilenameExt;             // filename_ext
FileBuiltin F_FilenameChangeExt;       // filename_change_ext
FileBuiltin F_ParameterCount;          // parameter_count
FileBuiltin F_ParameterString;         // parameter_string
FileBuiltin F_EnvironmentGetVariable;  // environment_get_variable

FileBuiltin F_IniOpenFromString;  // ini_open_from_string
FileBuiltin F_IniOpen;            // ini_open
FileBuiltin F_IniClose;           // ini_close
FileBuiltin F_IniReadString;      // ini_read_string
FileBuiltin F_IniReadReal;        // ini_read_real
FileBuiltin F_IniWriteString;     // ini_write_string
FileBuiltin F_IniWriteReal;       // ini_write_real
FileBuiltin F_IniKeyExists;       // ini_key_exists
FileBuiltin F_IniSectionExists;   // ini_section_exists
FileBuiltin F_IniKeyDelete;       // ini_key_delete
FileBuiltin F_IniSectionDelete;   // ini_section_delete
