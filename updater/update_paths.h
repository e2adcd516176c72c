#pragma once
// Where the files of an update go: the installed target of an entry, the temporary file a
// download lands in and the backup an installed file is copied to before it is replaced.

#include "updater/update_list.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora::updater {

inline constexpr std::string_view temporary_suffix = ".upf";
inline constexpr std::string_view backup_suffix = ".lfbak";
inline constexpr std::string_view restore_copy_suffix = ".lfnew"; // a backup on its way back
inline constexpr std::string_view journal_file_name = "Uplift.lfjournal"; // see update_journal.h

// True when path lies below directory (both lexically normal, or made so).
bool lies_inside(std::filesystem::path const& path, std::filesystem::path const& directory);

// The target text is a path relative to the installation, "/" or "\" separated
// ("Skins/a.tavio"), in the active code page; the path is the file system's (UTF-8). An update never writes outside its
// installation: a target that names a system directory ("SYSDIR/x.dll"), a drive ("C:/x/y.dll"), or that leaves the
// base directory after "." and ".." are resolved, or through a folder that is a symbolic link to another place, is
// refused (nullopt) with a trace, as is one that names no file or names one of the updater's own working files (".upf",
// ".lfbak", ".lfnew", the journal), which the replacement would otherwise take for its own.
std::optional<std::filesystem::path> resolve_target(
    std::filesystem::path const& base_directory, std::string_view target);

// base directory + the URL's last component ("a.dll" of "http://h/x/a.dll") + ".upf".
std::filesystem::path temporary_path(std::filesystem::path const& base_directory, std::string_view url);

// The temporary paths of every entry, in order. When two URLs end in the same component the
// later entries get "-<index>" before ".upf", so one download never overwrites another.
std::vector<std::filesystem::path> temporary_paths(UpdateList const&);

// path + ".lfbak".
std::filesystem::path backup_path(std::filesystem::path const& target);

} // namespace velmora::updater
