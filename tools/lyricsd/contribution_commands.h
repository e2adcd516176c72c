#pragma once
// What `lyricsd pending`, `accept` and `reject` print: the contributions waiting, one of them
// with its lyric, and what became of one. Each returns the process's exit code (1 when the
// catalogue fails or no contribution has the id).

#include "tools/lyricsd/catalogue.h"

#include <cstdio>

namespace velmora::lyricsd {

// One line each: id, form, uploader, date (UTC), length, artist and title, tab-separated.
int list_pending(Catalogue&, std::FILE*);
// The line of list_pending, the signature when there is one, a blank line and the lyric.
int show_pending(Catalogue&, std::int64_t id, std::FILE*);
int accept_pending(Catalogue&, std::int64_t id, std::FILE*);
int reject_pending(Catalogue&, std::int64_t id, std::FILE*);

} // namespace velmora::lyricsd
