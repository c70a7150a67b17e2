// The "~" text codec (a base64-like armour with ten alphabets of the deployment's own) and RC4.
//
// An encoded text is "~", a marker ("0".."9" names the alphabet, "A" means alphabet 0) and the
// symbols, four for every three bytes in base64's bit order, without padding.
#pragma once

#include <string_view>

#include "core/utf8_string.h"

extern const char* const g_tildeAlphabets[10];
extern int g_tildeAlphabetIndex;  // the encoder's alphabet: 1

// Writes "~", the marker, the symbols of n bytes and a NUL; returns the characters written
// before the NUL. out must hold ((n + 2) / 3 + 1) * 4 bytes.
int TildeEncodeBytes(char* out, const unsigned char* bytes, int n);
// Decodes len characters of an encoded text into bytes; returns the bytes written (a multiple
// of three: a short final group is decoded as a whole one), or 0 when the text is not encoded.
// out must hold TildeDecodedSize(len) bytes.
int TildeDecodeBytes(unsigned char* out, const char* text, int len);
// The same, with the processor's vector path when vector is TRUE and the processor has it
// (TildeDecodeBytes takes it whenever it is there): for tests of both paths.
int TildeDecodeBytesWith(unsigned char* out, const char* text, int len, bool vector);
int TildeDecodedSize(int n);

// The encoded form of the text's bytes; the empty string stays empty.
CUtf8String TildeEncode(const CUtf8String& text);
// The decoded text (up to its first NUL byte) of a text longer than one character that begins
// with "~"; any other text is returned unchanged.
CUtf8String TildeDecode(const CUtf8String& text);
// The same for the length bytes at text.
CUtf8String TildeDecodeText(const char* text, int length);
// TRUE for a text that TildeDecode decodes: longer than one character and beginning with "~".
inline bool IsTildeEncoded(std::string_view text) { return text.size() > 1 && text[0] == '~'; }
// The decoded form of the text (as TildeDecodeText gives it) into *out.
void TildeDecodeInto(std::string_view text, CUtf8String* out);
// TRUE when no byte has its top bit set.
BOOL IsAsciiText(const CUtf8String& text);

struct Rc4State {
  int x;
  int y;
  int s[256];
};

void Rc4SetKey(Rc4State* state, int keyLen, const unsigned char* key);
void Rc4Crypt(Rc4State* state, unsigned len, const unsigned char* in, unsigned char* out);

// The encoded form of RC4(data) under the key.
CUtf8String EncryptAndEncode(const CUtf8String& key, const CUtf8String& data);

inline int TildeEncodeBytes(char* out, const char* bytes, int n) {
  return TildeEncodeBytes(out, reinterpret_cast<const unsigned char*>(bytes), n);
}
inline int TildeDecodeBytes(char* out, const char* text, int len) {
  return TildeDecodeBytes(reinterpret_cast<unsigned char*>(out), text, len);
}
