// Reading one planned folder, a chunk at a time, by a worker or by the walk, and planning its sub-folders.
#pragma once

#include "listing/read_ahead/chunk.h"
#include "listing/read_ahead/planned_folder.h"
#include "listing/read_ahead/shared.h"

namespace trevik::listing::read_ahead {

/// Who reads: a worker ahead of the walk, or the walk itself.
enum class Reader { Worker, Walk };

/// Reads the next chunk of `folder` (opening it first), publishes it to the
/// walk, and at the folder's end plans its sub-folders and marks it done. A
/// worker's read also stops when the workers are told to, and a worker's
/// opening may find no descriptor free: the folder's openKnown then stays
/// false. The walk's read hands over each entry that cost an examination at
/// once. Throws std::bad_alloc.
void ReadChunk(Shared& shared, PlannedFolder& folder, ChunkDraft& draft, Reader who);

/// Closes the folder's reader, where the walk went past it: nobody wants
/// the rest, nor its descriptor.
void CloseFolder(Shared& shared, PlannedFolder& folder);

} // namespace trevik::listing::read_ahead
