#pragma once
// For the targets of archive formats: the members of an archive written again as a
// new archive of stored members whose CRC-32s are right. The readers refuse a member
// whose bytes do not match its CRC-32, so most mutations of a member end there; fed
// the rewritten archive as well, the parsers behind that check see the changed bytes.
#include <QByteArray>

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmora::fuzz {

// Empty when libzip cannot open the bytes as an archive. Members are read up to
// their stated size (at most 4 MiB each) and no further, so libzip checks nothing.
inline QByteArray rezipped(const QByteArray &bytes)
{
    std::vector<std::pair<QByteArray, QByteArray>> members;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *in = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
    zip_t *z = in ? zip_open_from_source(in, ZIP_RDONLY, &err) : nullptr;
    if (!z) {
        if (in)
            zip_source_free(in);
        zip_error_fini(&err);
        return {};
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n && i < 64; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            continue;
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            continue;
        QByteArray data;
        char chunk[1 << 14];
        const std::uint64_t want = std::min<std::uint64_t>(st.size, 4u << 20);
        while (std::uint64_t(data.size()) < want) {
            const zip_int64_t k = zip_fread(f, chunk, std::min<std::uint64_t>(sizeof chunk, want - std::uint64_t(data.size())));
            if (k <= 0)
                break;
            data.append(chunk, qsizetype(k));
        }
        zip_fclose(f);
        members.emplace_back(QByteArray(st.name), data);
    }
    zip_discard(z);

    zip_source_t *out = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_source_keep(out);
    zip_t *w = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    QByteArray result;
    if (w) {
        for (const auto &[name, data] : members) {
            zip_source_t *s = zip_source_buffer(w, data.constData(), zip_uint64_t(data.size()), 0);
            const zip_int64_t idx = s ? zip_file_add(w, name.constData(), s, ZIP_FL_OVERWRITE) : -1;
            if (idx < 0) {
                if (s)
                    zip_source_free(s);
                continue;
            }
            zip_set_file_compression(w, zip_uint64_t(idx), ZIP_CM_STORE, 0);
        }
        if (zip_close(w) != 0)
            zip_discard(w);
        else if (zip_source_open(out) == 0) {
            zip_source_seek(out, 0, SEEK_END);
            const zip_int64_t size = zip_source_tell(out);
            zip_source_seek(out, 0, SEEK_SET);
            if (size > 0) {
                result.resize(qsizetype(size));
                if (zip_source_read(out, result.data(), zip_uint64_t(size)) != size)
                    result.clear();
            }
            zip_source_close(out);
        }
    }
    zip_source_free(out);
    zip_error_fini(&err);
    return result;
}

} // namespace velmora::fuzz
