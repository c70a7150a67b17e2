#include "shell/settings_record.h"

#include "core/deployment.h"
#include "core/globals.h"
#include "core/tilde_codec.h"
#include "core/variable_store.h"

const char* const g_keyCheckText = "QuillaKV";

namespace {

const char* const kInfoFields[6] = {"_STATIONCODE", "_ACOUNT1", "_NEWHOST", "_myserver", "_REFRESHQ", "_RC4KEY"};

// Reads a record's "|"-ended fields in order without cutting the text: each field costs its
// own length, so a record of any size is read in one pass.
class FieldReader {
 public:
  explicit FieldReader(const CUtf8String& text) : m_text(text) {}
  // The text up to the next "|"; false when there is no "|".
  bool Take(CUtf8String* field) {
    const int bar = m_text.Find(m_bar, m_at);
    if (bar < 0) return false;
    *field = m_text.Substring(m_at, bar);
    m_at = bar + 1;
    return true;
  }

 private:
  const CUtf8String& m_text;
  const CUtf8String m_bar{"|"};
  int m_at = 0;
};

bool HasBar(const CUtf8String& text) { return text.Find(CUtf8String("|")) >= 0; }

}  // namespace

void ApplySettingsRecords(const SettingsRecords& records, const UnprotectFunction& unprotect,
                          CUtf8String* unopenedKey) {
  if (unopenedKey != nullptr) *unopenedKey = CUtf8String();
  if (!records.sa.IsEmpty()) SetVar(CUtf8String("_SA"), records.sa);

  if (!records.info.IsEmpty()) {
    FieldReader fields(records.info);
    for (int i = 0; i < 6; ++i) {
      CUtf8String field;
      if (!fields.Take(&field)) break;
      if (i == 5 && !field.IsEmpty() && unprotect) {
        CUtf8String clear;
        // A field that is not in protected form is a key written in the clear; one that is but
        // does not open is no key (taking it in the clear would lose it at the next save).
        switch (unprotect(field, &clear)) {
          case StoredKey::kOpened:
            field = clear;
            break;
          case StoredKey::kUnopened:
            if (unopenedKey != nullptr) *unopenedKey = field;
            field = CUtf8String();
            break;
          case StoredKey::kClear:
            break;
        }
      }
      SetVar(CUtf8String(kInfoFields[i]), field);
      if (i == 5) {
        const CUtf8String key = GetVar(CUtf8String("_RC4KEY"));
        if (!key.IsEmpty()) SetVar(CUtf8String("KV"), EncryptAndEncode(key, CUtf8String(g_keyCheckText)));
      }
    }
  }

  if (!records.info1.IsEmpty()) {
    FieldReader pieces(records.info1);
    CUtf8String first;
    if (pieces.Take(&first)) {
      SetVar(CUtf8String("_SETTINGINFO1"), first);
      CUtf8String piece;
      const CUtf8String commaText(",");
      while (pieces.Take(&piece)) {
        const int comma = piece.Find(commaText);
        if (comma < 0) continue;  // no name: SetVar would set nothing
        SetVar(piece.Substring(0, comma), piece.Substring(comma + 1, piece.GetLength()));
      }
    }
  }
}

void ApplyServerDefaults() {
  if (GetVar(CUtf8String("_GetServersOK")).IsEmpty()) {
    SetVar(CUtf8String("_GetServersOK"), CUtf8String("false"));
  } else {
    const CUtf8String last = GetVar(CUtf8String("_UrlRootForSysInfo"));
    if (!last.IsEmpty()) SetCurrentServer(last);
  }
  bool firstDefaulted = false;
  if (GetVar(CUtf8String("_Svr1")).IsEmpty()) {
    SetVar(CUtf8String("_Svr1"), g_builtinServer1);
    SetCurrentServer(GetVar(CUtf8String("_Svr1")));
    firstDefaulted = true;
  }
  if (GetVar(CUtf8String("_Svr2")).IsEmpty()) {
    SetVar(CUtf8String("_Svr2"), g_builtinServer2);
    if (firstDefaulted) SetVar(CUtf8String("_GetServersOK"), CUtf8String("true"));
  }
  g_distributorUrl = DistributorUrlFor(GetVar(CUtf8String("_distributor")));
}

CUtf8String DistributorUrlFor(const CUtf8String& value) {
  CUtf8String address = value;
  const CUtf8String path("/DB");
  const int length = address.GetLength();
  if (length > path.GetLength() && address.Substring(length - path.GetLength(), length) == path)
    address.Delete(length - path.GetLength(), path.GetLength());
  if (!IsAddressForm(address, nullptr)) return CUtf8String();
  return address + path;
}

SettingsRecords BuildSettingsRecords(const ProtectFunction& protect, const CUtf8String& unopenedKey) {
  SettingsRecords r;
  r.sa = GetVar(CUtf8String("_SA"));
  for (int i = 0; i < 6; ++i) {
    CUtf8String value = GetVar(CUtf8String(kInfoFields[i]));
    if (HasBar(value)) value = CUtf8String();
    if (i == 5 && !value.IsEmpty()) {
      value = protect ? protect(value) : CUtf8String();
      if (HasBar(value)) value = CUtf8String();  // never write a field that would shift the record
    } else if (i == 5 && !HasBar(unopenedKey)) {
      value = unopenedKey;
    }
    r.info.Append(value);
    r.info.Append("|");
  }
  CUtf8String info1 = GetVar(CUtf8String("_SETTINGINFO1"));
  if (HasBar(info1)) info1 = CUtf8String();
  r.info1 = info1;
  r.info1.Append("|");
  r.info1.Append(GetPersistentVarsForRecord());
  return r;
}
