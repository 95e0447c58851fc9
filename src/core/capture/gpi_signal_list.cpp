/*
 * Edits the list of register signals, held as five parallel tables in Module1Module where one
 * index describes one signal. The length of iGPISlave decides which rows exist; changes to a row
 * check it first, then align the other tables, so that an edit at that index is valid in all five.
 * A register chosen from the menu reaches an open cell editor through iValReg, which the next
 * commit of a register cell uses up. The results tell the caller whether the traces need a
 * rebuild, a redraw or nothing.
 */
#include "core/capture/gpi_signal_list.h"

#include <algorithm>
#include <set>

#include "core/capture/command_lookup.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

bool HasRow(const Module1Module& m, int64_t row) {
  // The sign is tested first, because -1 cast to size_t would be a huge index.
  return row >= 0 && static_cast<size_t>(row) < m.iGPISlave.size();
}

// The five tables as long as iGPISlave (they always are; a short one is padded).
void Align(Module1Module& m) {
  // resize also cuts a longer table, so an entry appended afterwards lands at the same index in
  // all five.
  const size_t n = m.iGPISlave.size();
  m.iGPIReg.resize(n, 0);
  m.iGPIMask.resize(n, 255);
  m.strGPILabel.resize(n);
  m.strGPISearchValue.resize(n);
}

template <class T>
void Move(std::vector<T>& table, size_t from, size_t to) {
  // Taken out before the erase destroys its slot. `to` is the final index, counted after the
  // removal: A B C D moved from 0 to 2 becomes B C A D.
  T value = std::move(table[from]);
  table.erase(table.begin() + static_cast<std::ptrdiff_t>(from));
  table.insert(table.begin() + static_cast<std::ptrdiff_t>(to), std::move(value));
}

int64_t IntegerOf(const std::string& text) { return static_cast<int64_t>(Val(text)); }

}  // namespace

bool ListboxSignal_MouseDown(Module1Module& m, int64_t x, int64_t y, bool rowUnderPointer) {
  // Only a press below the heading, on no row and left of kSlvColumnEnd adds a signal.
  if (y <= gpi_signal_list::kHeadingHeight || rowUnderPointer || x >= gpi_signal_list::kSlvColumnEnd) return false;
  Align(m);
  const size_t k = m.iGPISlave.size();
  m.iGPISlave.push_back(0);
  m.iGPIReg.push_back(0);
  m.iGPIMask.push_back(255);
  m.strGPILabel.push_back("Signal " + std::to_string(k));
  m.strGPISearchValue.emplace_back();
  return true;
}

std::string RegisterCellText(int64_t value) {
  // A negative value takes the 32-bit form, like one from 0x10000 up.
  return "0x" + (value >= 0 && value < 0x10000 ? Module1Module::CHex16(value) : Module1Module::CHex32(value));
}

GpiCellCommit ListboxSignal_CellAction(Module1Module& m, int64_t& iValReg, int64_t row, int64_t column,
                                       const std::string& text) {
  GpiCellCommit commit;
  if (!HasRow(m, row)) return commit;
  Align(m);
  const auto k = static_cast<size_t>(row);
  switch (column) {
    case 1: {
      const int64_t old = m.iGPIReg[k];
      int64_t value = iValReg;
      // -1 means that no menu choice is pending and the typed text counts. A pending choice
      // overrides the text once and is then cleared, so that the next edit is read from its text
      // again.
      if (iValReg == -1) {
        value = static_cast<int64_t>(Module1Module::StringValue(text));
      } else {
        iValReg = -1;
      }
      m.iGPIReg[k] = value;
      commit.CellText = RegisterCellText(value);
      // After a menu choice the table already holds the value, so this commit reports no change;
      // ListboxSignal_ContextualMenuAction has reported the rebuild.
      if (value != old) commit.Change = GpiListChange::kRebuild;
      break;
    }
    case 2: {
      const auto value = static_cast<int64_t>(Module1Module::StringValue(text));
      if (value != m.iGPIMask[k]) commit.Change = GpiListChange::kRebuild;
      m.iGPIMask[k] = value;
      break;
    }
    case 3:
      if (text != m.strGPILabel[k]) commit.Change = GpiListChange::kRedraw;
      m.strGPILabel[k] = text;
      break;
    case 4:
      // Reports no change, since the search text affects no trace; CompileCriteria reads it when
      // it builds the criteria.
      m.strGPISearchValue[k] = text;
      break;
    default:
      break;
  }
  return commit;
}

bool DeleteSignal(Module1Module& m, int64_t row) {
  if (!HasRow(m, row)) return false;
  Align(m);
  const auto at = static_cast<std::ptrdiff_t>(row);
  // All five erase the same index; leaving one out would pair every later signal with its
  // neighbour's data.
  m.iGPISlave.erase(m.iGPISlave.begin() + at);
  m.iGPIReg.erase(m.iGPIReg.begin() + at);
  m.iGPIMask.erase(m.iGPIMask.begin() + at);
  m.strGPILabel.erase(m.strGPILabel.begin() + at);
  m.strGPISearchValue.erase(m.strGPISearchValue.begin() + at);
  return true;
}

bool MoveSignal(Module1Module& m, int64_t from, int64_t to) {
  if (!HasRow(m, from) || !HasRow(m, to) || from == to) return false;
  Align(m);
  const auto s = static_cast<size_t>(from);
  const auto p = static_cast<size_t>(to);
  Move(m.iGPISlave, s, p);
  Move(m.iGPIReg, s, p);
  Move(m.iGPIMask, s, p);
  Move(m.strGPILabel, s, p);
  Move(m.strGPISearchValue, s, p);
  return true;
}

std::vector<std::string> ListboxSignal_ConstructContextualMenu(const ZelCapture& capture, const Module1Module& m,
                                                               int64_t row, int64_t column,
                                                               const std::string& slvText) {
  std::vector<std::string> entries;
  if (!HasRow(m, row)) return entries;
  if (column == 0) {
    // The set drops duplicates and sorts: devices at 5, 3 and 5 give "Slave 3" and "Slave 5".
    std::set<int64_t> addresses;
    for (const auto& device : capture.CapturedDevices)
      if (device) addresses.insert(device->Address);
    for (int64_t address : addresses) entries.push_back("Slave " + std::to_string(address));
  } else if (column == 1) {
    // The register menu depends on the slave text of the row; without a captured device at that
    // address it stays empty.
    const int8_t slave = GetSlaveID(capture, static_cast<uint8_t>(IntegerOf(slvText) & 0xFF));
    const Device* device = CapturedDeviceAt(capture, slave);
    if (device == nullptr) return entries;
    std::set<int64_t> addresses;
    for (const auto& history : device->CapturedRegisters)
      if (history) addresses.insert(history->Address);
    // ListboxSignal_ContextualMenuAction strips the word and parses the rest, so the wording here
    // and there must change together.
    for (int64_t address : addresses) entries.push_back("Register " + RegisterCellText(address));
  }
  return entries;
}

GpiMenuChoice ListboxSignal_ContextualMenuAction(Module1Module& m, int64_t& iValReg, int64_t row, int64_t column,
                                                 const std::string& entry, bool editorOpen) {
  GpiMenuChoice choice;
  if (!HasRow(m, row)) return choice;
  Align(m);
  const auto k = static_cast<size_t>(row);
  if (column == 0) {
    const std::string address = Trim(Replace(entry, "Slave", ""));
    const int64_t value = IntegerOf(address);
    if (value != m.iGPISlave[k]) choice.Change = GpiListChange::kRebuild;
    m.iGPISlave[k] = value;
    choice.Text = address;
  } else if (column == 1) {
    // The table takes the value at once, even while an editor is open, and the comparison has to
    // come before the store.
    const auto value = static_cast<int64_t>(Module1Module::StringValue(Trim(Replace(entry, "Register", ""))));
    if (value != m.iGPIReg[k]) choice.Change = GpiListChange::kRebuild;
    m.iGPIReg[k] = value;
    // With an editor open its commit takes the chosen register; without one the cell shows it now.
    iValReg = editorOpen ? value : -1;
    choice.Text = RegisterCellText(value);
  }
  return choice;
}

}  // namespace corvalis
