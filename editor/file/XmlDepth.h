#pragma once
// A quick look at how deeply a document's elements nest, for documents in
// the plain form every bank file has (ASCII-compatible, no declarations of
// their own). Tokenising with the toolkit's stream reader costs as much as
// building the tree; this looks at the bytes only.

#include <QByteArray>

namespace xmldepth {

// True only when the document is certainly no deeper than `limit`, counting
// an empty element as one level, as a stream reader reports it. False means
// "not known": too deep, or not in the plain form (another encoding, an
// internal DTD subset, markup that does not end), and the caller asks the
// full parser.
bool certainlyWithin(const QByteArray& data, int limit);

} // namespace xmldepth
