#pragma once

#include <QByteArrayView>
#include <QtEndian>

#include <bit>

// A 64-bit checksum for the cache files the import keeps between processes, over whole words
// four lanes at a time (the rounds of xxHash64): it notices damage, and costs little beside
// reading the file. Not a defence against a file forged on purpose; nothing in it is trusted
// beyond what its reader checks anyway.
inline quint64 cacheChecksum(QByteArrayView bytes) {
  constexpr quint64 k1 = 0x9E3779B185EBCA87ull;
  constexpr quint64 k2 = 0xC2B2AE3D27D4EB4Full;
  constexpr quint64 k3 = 0x165667B19E3779F9ull;
  const auto round = [](quint64 acc, quint64 word) { return std::rotl(acc + word * k2, 31) * k1; };
  const auto word = [](const char *p) { return qFromLittleEndian<quint64>(p); };
  const char *p = bytes.data();
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  quint64 lanes[4] = {k1 + k2, k2, 0, 0 - k1};
  for (; i + 32 <= n; i += 32)
    for (int l = 0; l < 4; ++l)
      lanes[l] = round(lanes[l], word(p + i + 8 * l));
  quint64 h = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) + std::rotl(lanes[3], 18);
  for (const quint64 lane : lanes)
    h = (h ^ round(0, lane)) * k1 + k3;
  h += quint64(n);
  for (; i + 8 <= n; i += 8)
    h = std::rotl(h ^ round(0, word(p + i)), 27) * k1 + k3;
  for (; i < n; ++i)
    h = std::rotl(h ^ (quint64(quint8(p[i])) * k3), 11) * k1;
  h ^= h >> 33;
  h *= k2;
  h ^= h >> 29;
  h *= k3;
  return h ^ (h >> 32);
}
