#pragma once
// The policy pass: each entry of the update list says when its file is worth downloading.
//
//   Always   always
//   Size     when the installed file's size differs from POLICYVALUE (bytes)
//   Version  when POLICYVALUE is a greater version than the installed file's version note
//   Exist    when the file is not installed
//
// Policy names and the rule value "Download" match in any case. NOFILE "Download" fetches a
// file that is missing (Size, Version); EXCEPTION "Download" fetches a file whose version
// cannot be read (Version). Any other policy, and a target outside the installation, drops
// the entry.

#include "updater/update_list.h"

namespace velmora::updater {

// Reduces list.entries, in order, to the entries to download, and traces the result.
void apply_policies(UpdateList& list);

// A leading decimal number as atol reads it: spaces, an optional sign, digits ("12abc" -> 12).
long long leading_number(std::string_view text);

} // namespace velmora::updater
