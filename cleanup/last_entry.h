// The entries of a tree that its caller takes out last (the program the
// product's uninstall entry starts), and the folders that hold them: found
// among the files by the walk, held open, neither left nor scheduled, until
// the walk's last act. Where nothing else of the tree stays, each entry is
// taken out and the folders that held it go after it, each after those it
// holds; otherwise they all stay where they are, left. Portable (no
// windows.h): the walk (dir_tree.cpp) keeps here what it holds open, as its
// own File and Folder; the tests' fake walk keeps only paths. Folder has an
// outcome (FolderOutcome, tree_outcome.h).
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "cleanup/tree_outcome.h"

template <typename File, typename Folder>
class LastEntries {
public:
    // An entry found, held as file: name in the folder at belowTop (its path
    // below the top, with a trailing backslash; "" for the top).
    void Hold(File file, std::wstring belowTop, std::wstring name) {
        entries_.push_back({std::move(file), std::move(belowTop), std::move(name)});
    }
    bool Found() const { return !entries_.empty(); }

    // A folder whose walk is over and that holds an entry (holdsLast): it
    // waits, open, for the last act, after the held folders it holds (those
    // one level down: each holds its own). belowTop as above; depth: 0 for
    // the top; parent: the outcome of the folder that holds it (null for the
    // top), which then holds an entry too.
    void HoldFolder(Folder folder, std::wstring belowTop, std::size_t depth, FolderOutcome* parent) {
        if (parent) parent->holdsLast = true;
        for (Held& below : held_)
            if (below.parent == kNoParent && below.depth == depth + 1) below.parent = held_.size();
        held_.push_back({std::move(folder), std::move(belowTop), depth});
    }

    // The last act, in its order: every entry is tried (takeOut, LastAct::TakeOut
    // only, as TreeTally::TakeOutLast allows) before any is said to stay; then
    // each is let go of and, where it was not taken out, stays in its folder,
    // left; then each held folder is removed (remove), what stays of it going
    // to the folder that holds it, or to stays for the top. top: the top's
    // full path with its trailing backslash.
    //   takeOut(File&, belowTop, name) -> unsigned long (0, or the Windows error that kept it)
    //   remove(Folder&, belowTop, Leftovers& above)
    template <typename TakeOut, typename Remove>
    void Act(LastAct act, TreeTally& tally, const std::wstring& top, Leftovers& stays, TakeOut takeOut,
             Remove remove) {
        std::vector<TreeTally::LastTry> tries;
        for (Entry& entry : entries_)
            tries.push_back(tally.TakeOutLast(act, [&] { return takeOut(entry.file, entry.belowTop, entry.name); }));
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& entry = entries_[i];
            entry.file = File();
            Held* holder = &held_.front();
            for (Held& held : held_)
                if (held.belowTop == entry.belowTop) holder = &held;
            tally.LastStays(tries[i], [&] { return top + entry.belowTop + entry.name; },
                            holder->folder.outcome.below);
        }
        entries_.clear();
        for (Held& held : held_) {
            Leftovers& above = held.parent == kNoParent ? stays : held_[held.parent].folder.outcome.below;
            remove(held.folder, held.belowTop, above);
        }
        held_.clear();
    }

private:
    static constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);
    struct Entry {
        File file;
        std::wstring belowTop;
        std::wstring name;
    };
    struct Held {
        Folder folder;
        std::wstring belowTop;
        std::size_t depth = 0;
        std::size_t parent = kNoParent;  // the held folder that holds it (later in held_)
    };
    std::vector<Entry> entries_;
    std::vector<Held> held_;  // each after the held folders it holds
};
