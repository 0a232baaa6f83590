// The spooler over the world's printers: records packed with their texts after them, as the
// spooler hands them out.
#include "platform/spooler/spooler.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/ui/dialog_model.h"
#include "platform/ui/presenter.h"
#include "sim/world.h"

namespace {

class PrinterHandle : public zel::kernel::KernelObject {
 public:
  explicit PrinterHandle(std::u16string n) : name(std::move(n)) {}
  const std::u16string name;
};

std::vector<sim::SimPrinter> Printers() { return sim::TheWorld().Snapshot().printers.printers; }

const sim::SimPrinter* Find(const std::vector<sim::SimPrinter>& all, std::u16string_view name) {
  for (const auto& p : all)
    if (zel::text::EqualsNoCase(zel::text::Utf8ToUtf16(p.name), name)) return &p;
  return nullptr;
}

// Lays records out at the front and their texts behind them.
template <class Record>
class Packer {
 public:
  Packer(size_t count, LPBYTE buffer, DWORD cb) : m_buffer(buffer), m_cb(cb), m_used(count * sizeof(Record)) {}
  // Sizes the text now; a second pass with room writes it.
  LPWSTR Text(const std::u16string& text) {
    const size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    LPWSTR at = nullptr;
    if (Fits()) {
      at = reinterpret_cast<LPWSTR>(m_buffer + m_used);
      std::memcpy(at, text.c_str(), bytes);
    }
    m_used += bytes;
    return at;
  }
  bool Fits() const { return m_fits; }
  void Decide(size_t total) { m_fits = m_buffer != nullptr && total <= m_cb; }
  size_t Used() const { return m_used; }
  Record* At(size_t i) { return reinterpret_cast<Record*>(m_buffer) + i; }

 private:
  LPBYTE m_buffer;
  DWORD m_cb;
  size_t m_used;
  bool m_fits = false;
};

PRINTER_INFO_2W Info(Packer<PRINTER_INFO_2W>& packer, const sim::SimPrinter& p) {
  PRINTER_INFO_2W info{};
  info.pPrinterName = packer.Text(zel::text::Utf8ToUtf16(p.name));
  info.pPortName = packer.Text(zel::text::Utf8ToUtf16(p.port));
  info.pDriverName = packer.Text(zel::text::Utf8ToUtf16(p.driver));
  info.Attributes = p.attributes;
  info.Status = p.status;
  info.cJobs = static_cast<DWORD>(p.jobs.size());
  return info;
}

// Two passes: the first sizes, the second (when it fits) writes.
template <class Record, class Fill>
BOOL Pack(size_t count, LPBYTE buffer, DWORD cbBuf, LPDWORD needed, Fill fill) {
  Packer<Record> sizing(count, nullptr, 0);
  for (size_t i = 0; i < count; ++i) fill(sizing, i);
  const size_t total = sizing.Used();
  if (needed) *needed = static_cast<DWORD>(total);
  if (buffer == nullptr || total > cbBuf) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  Packer<Record> writing(count, buffer, cbBuf);
  writing.Decide(total);
  for (size_t i = 0; i < count; ++i) *writing.At(i) = fill(writing, i);
  return TRUE;
}

std::shared_ptr<PrinterHandle> HandleOf(HANDLE h) {
  auto printer = zel::kernel::LookupHandleAs<PrinterHandle>(h);
  if (!printer) SetLastError(ERROR_INVALID_HANDLE);
  return printer;
}

}  // namespace

BOOL EnumPrintersW(DWORD, LPWSTR, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed, LPDWORD returned) {
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const std::vector<sim::SimPrinter> all = Printers();
  if (returned) *returned = 0;
  const BOOL ok = Pack<PRINTER_INFO_2W>(all.size(), buffer, cbBuf, needed,
                                        [&](Packer<PRINTER_INFO_2W>& p, size_t i) { return Info(p, all[i]); });
  if (ok && returned) *returned = static_cast<DWORD>(all.size());
  return ok;
}

BOOL OpenPrinterW(LPWSTR printerName, HANDLE* printer, void*) {
  if (!printer || !printerName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto all = Printers();
  const sim::SimPrinter* p = Find(all, printerName);
  if (!p || !p->openable) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  *printer = zel::kernel::InsertHandle(std::make_shared<PrinterHandle>(zel::text::Utf8ToUtf16(p->name)));
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  if (!HandleOf(printer)) return FALSE;
  return CloseHandle(printer);
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed) {
  auto h = HandleOf(printer);
  if (!h) return FALSE;
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const auto all = Printers();
  const sim::SimPrinter* p = Find(all, h->name);
  if (!p) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  return Pack<PRINTER_INFO_2W>(1, buffer, cbBuf, needed, [&](Packer<PRINTER_INFO_2W>& k, size_t) { return Info(k, *p); });
}

BOOL EnumJobsW(HANDLE printer, DWORD firstJob, DWORD noJobs, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed,
               LPDWORD returned) {
  auto h = HandleOf(printer);
  if (!h) return FALSE;
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const auto all = Printers();
  const sim::SimPrinter* p = Find(all, h->name);
  if (!p) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  std::vector<DWORD> jobs;
  for (size_t i = firstJob; i < p->jobs.size() && jobs.size() < noJobs; ++i) jobs.push_back(p->jobs[i]);
  if (returned) *returned = 0;
  const BOOL ok = Pack<JOB_INFO_2W>(jobs.size(), buffer, cbBuf, needed, [&](Packer<JOB_INFO_2W>& k, size_t i) {
    JOB_INFO_2W job{};
    job.JobId = static_cast<DWORD>(firstJob + i + 1);
    job.pPrinterName = k.Text(h->name);
    job.Status = jobs[i];
    job.Position = static_cast<DWORD>(i + 1);
    return job;
  });
  if (ok && returned) *returned = static_cast<DWORD>(jobs.size());
  return ok;
}

BOOL PrinterPropertiesW(HWND, HANDLE printer) {
  auto h = HandleOf(printer);
  if (!h) return FALSE;
  zel::ui::DialogModel model;
  model.kind = zel::ui::DialogKind::Template;
  model.caption = h->name + u" Properties";
  model.text = h->name;
  model.buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
  model.defaultButton = IDOK;
  model.cancelButton = IDCANCEL;
  zel::ui::CurrentPresenter()->Show(model);
  return TRUE;
}

BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string name = zel::text::Utf8ToUtf16(sim::TheWorld().Snapshot().printers.defaultPrinter);
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!buffer || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *size = static_cast<DWORD>(name.size() + 1);
  return TRUE;
}
