// The outputs of a run as sinks fed entry by entry, all of them in one pass over the list.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "listing/facts_list.h"
#include "listing/string_list.h"
#include "output/list_writers.h"
#include "platform/file_facts.h"

namespace trevik::platform {
class OutputFile;
}

namespace trevik::output {

/// One entry of the list on its way through a pass, as every sink of the
/// pass sees it. What several sinks need of it (the entry with its
/// separators replaced) is made once, when the first asks for it, and
/// shared by the others.
class PassEntry {
public:
  explicit PassEntry(const LineTexts& texts) : texts_(texts), text_(texts) {}
  PassEntry(const PassEntry&) = delete;
  PassEntry& operator=(const PassEntry&) = delete;

  /// Makes `listed`, the entry at `index` of the whole list, below the
  /// run's target `target`, with the walk's `facts` of it (or none), the
  /// entry of the pass. Both must stay valid until the next call.
  void Set(std::size_t index, std::size_t target, const listing::StringParts& listed,
           const platform::EntryFacts* facts) {
    index_ = index;
    target_ = target;
    listed_ = listed;
    facts_ = facts;
    shownMade_ = false;
  }
  /// Its place in the whole list, counted from 0, also where the list is
  /// given out as the walk makes it and its start is no longer held.
  std::size_t Index() const { return index_; }
  /// Which of the run's targets, in their order, it was found below.
  std::size_t Target() const { return target_; }
  /// The facts that the walk read with it, or none where it read none.
  const platform::EntryFacts* Facts() const { return facts_; }
  /// As the list holds it.
  const listing::StringParts& Listed() const { return listed_; }
  /// As the lists show it: its separators replaced when the texts ask for
  /// it. Valid until the next Set().
  const listing::StringParts& Shown() {
    if (!shownMade_) {
      shown_ = text_(listed_);
      shownMade_ = true;
    }
    return shown_;
  }
  /// The prefix and the replacement of the run.
  const LineTexts& Texts() const { return texts_; }

private:
  LineTexts texts_;
  EntryText text_;
  std::size_t index_ = 0;
  std::size_t target_ = 0;
  listing::StringParts listed_;
  const platform::EntryFacts* facts_ = nullptr;
  listing::StringParts shown_;
  bool shownMade_ = false;
};

/// The turns that a sink may give while it ends, for one that writes then
/// what it gathered (the index page): at most one per entry, as the pass
/// gives them while it feeds.
class EndTurns {
public:
  virtual ~EndTurns() = default;
  /// Gives a turn; true when the sink is to stop there: the run was
  /// stopped, or a file failed.
  [[nodiscard]] virtual bool Turn() = 0;
};

/// One output of a pass: the lines that it makes of each entry, into a
/// file of its own. A sink knows nothing of the other sinks, of the turns
/// for events or of the run's stop: the pass (ListPass) gives those.
class ListSink {
public:
  virtual ~ListSink() = default;
  /// The lines before the first entry (a page's header).
  virtual void Begin() {}
  /// The line of one entry.
  virtual void Add(PassEntry& entry) = 0;
  /// The lines after the last entry (a page's footer); a pass that stopped
  /// early never calls it.
  virtual void End(EndTurns& turns) { (void)turns; }
  /// The file it writes into, or none for a sink that gathers only.
  virtual const platform::OutputFile* File() const = 0;
};

/// The plain list (.lst, .txt): the prefix and the entry, one line each.
class PlainListSink : public ListSink {
public:
  explicit PlainListSink(platform::OutputFile& out) : out_(out) {}
  void Add(PassEntry& entry) override;
  const platform::OutputFile* File() const override { return &out_; }

private:
  platform::OutputFile& out_;
};

/// The HTML link page (.htm): the header line, one link line per entry, the
/// footer line. A link's text is the prefix and the entry with its
/// separators replaced, entity-escaped; its target is the prefix and the
/// replacement as typed (entity-escaped only) with the bytes of the names
/// between them percent-encoded (see html_escape.h).
class LinkPageSink : public ListSink {
public:
  LinkPageSink(platform::OutputFile& out, const LineTexts& texts);
  ~LinkPageSink() override;
  void Begin() override;
  void Add(PassEntry& entry) override;
  void End(EndTurns& turns) override;
  const platform::OutputFile* File() const override { return &out_; }

private:
  struct Heads;
  platform::OutputFile& out_;
  bool replaces_;
  std::string escapedPrefix_;
  std::string escapedReplacement_;
  std::string line_;  // reused, so a line costs no allocation once it is big enough
  std::unique_ptr<Heads> heads_;
};

/// Entries of the list of which some test holds, as a pass meets them
/// (see listing::EntryFinder).
using FoundNames = listing::EntryFinder<bool (*)(std::string_view)>;

/// A pass over the list that feeds every sink of a run, entry by entry, in
/// the order they were added: each entry's lines of every output, then one
/// turn for events. The sinks are the run's choice, one value each; the
/// pass owns none of them. Watchers see every entry too and write nothing.
class ListPass {
public:
  explicit ListPass(const LineTexts& texts) : entry_(texts) {}
  ListPass(const ListPass&) = delete;
  ListPass& operator=(const ListPass&) = delete;

  /// Adds a sink that writes; it must outlive the pass's use.
  void Add(ListSink& sink) {
    sinks_.push_back(&sink);
    if (sink.File() != nullptr) files_.push_back(sink.File());
  }
  /// Adds a watcher, fed every entry before the sinks.
  void Watch(FoundNames& watcher) { watchers_.push_back(&watcher); }
  bool HasSinks() const { return !sinks_.empty(); }

  /// Every sink's lines before the entries. False when a file failed.
  [[nodiscard]] bool Begin();
  /// Feeds the entries [from, to) of `entries`, which are those from
  /// `offset` + from on of the whole list, with their facts at the same
  /// places of `facts` where the walk read them (else none); `targetEnds`: for each target
  /// whose entries are all listed by then, in order, the place in the whole
  /// list just past its last entry (an entry past the last is of the target
  /// after it). After each entry's lines it stops
  /// when a file failed, since nothing more should reach a file already
  /// lost; then, with `progress`, it gives it a turn and stops there when
  /// `stop` has been requested. Without a progress (a pass fed from the
  /// walk's own turns), it gives none and tests no stop.
  [[nodiscard]] WriteEnd Feed(const listing::StringList& entries, const listing::FactsList* facts,
                              std::size_t from, std::size_t to, std::size_t offset,
                              std::span<const std::size_t> targetEnds, WriteProgress* progress,
                              const std::stop_token& stop);
  /// Every sink's lines after the entries, with `progress`'s turns where a
  /// sink gives some, and `stop` tested after each. Stopped when a file
  /// failed or the stop came there.
  [[nodiscard]] WriteEnd End(WriteProgress* progress, const std::stop_token& stop);
  /// The file of the first sink whose file failed, in the order added; none
  /// while every file takes what it is given.
  const platform::OutputFile* FailedFile() const;

private:
  bool AnyFailed() const;

  PassEntry entry_;
  std::size_t target_ = 0;  // of the last entry fed
  std::vector<ListSink*> sinks_;
  std::vector<const platform::OutputFile*> files_;  // the sinks', in their order
  std::vector<FoundNames*> watchers_;
};

/// Writes the entries of `entries` through `sink` alone, as the writers
/// below do: its lines before them, the entries with a turn after each and
/// the stop tested there, its lines after them unless stopped.
/// `facts` and `targetEnds` as for ListPass::Feed().
[[nodiscard]] WriteEnd WriteThrough(ListSink& sink, const listing::StringList& entries,
                                    const listing::FactsList* facts, const LineTexts& texts,
                                    std::span<const std::size_t> targetEnds, WriteProgress& progress,
                                    const std::stop_token& stop);

} // namespace trevik::output
