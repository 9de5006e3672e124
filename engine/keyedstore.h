/*
 * Keeps entries in a vector in the order they were first set, beside a hash from each folded key
 * to its position, so a look-up needs no scan while iteration stays ordered. Setting a value
 * updates in place or appends; removing entries or rewriting keys can shift positions, so those
 * paths rebuild the hash. The two members must change together, as a position in the hash has to
 * lead to the entry with that folded key.
 */
#pragma once
// Values addressed by a tuple of texts (extension attributes, language phrases, locales), looked up
// without regard to case and kept in the order they were first set, so that saving is deterministic.

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace qelvo {

template <typename V> class KeyedStore
{
public:
    struct Entry
    {
        QStringList key;
        V value;
    };

    // The pointer leads into the entry vector, so a later change to the store can invalidate it.
    const V* find(const QStringList& key) const
    {
        const auto it = m_index.constFind(fold(key));
        return it == m_index.cend() ? nullptr : &m_entries[std::size_t(*it)].value;
    }
    // True when something changed.
    bool set(const QStringList& key, const V& value)
    {
        const QString folded = fold(key);
        const auto it = m_index.constFind(folded);
        if (it != m_index.cend()) {
            Entry& entry = m_entries[std::size_t(*it)];
            if (entry.value == value)
                return false;
            // The key keeps its first spelling: setting NAME over Name changes only the value.
            entry.value = value;
            return true;
        }
        // The size before the append is the index the new entry is about to get.
        m_index.insert(folded, int(m_entries.size()));
        m_entries.push_back({key, value});
        return true;
    }
    bool remove(const QStringList& key)
    {
        return removeIf([&](const Entry& entry) { return fold(entry.key) == fold(key); }) > 0;
    }
    int removeIf(const std::function<bool(const Entry&)>& predicate)
    {
        const auto end = std::remove_if(m_entries.begin(), m_entries.end(), predicate);
        const int removed = int(std::distance(end, m_entries.end()));
        if (removed > 0) {
            m_entries.erase(end, m_entries.end());
            reindex();
        }
        return removed;
    }
    // Rewrites keys; entries whose new key collides with an existing one replace it.
    int rewriteKeys(const std::function<bool(QStringList&)>& rewrite)
    {
        int changed = 0;
        for (Entry& entry : m_entries) {
            if (rewrite(entry.key))
                ++changed;
        }
        if (changed > 0) {
            std::vector<Entry> unique;
            QHash<QString, int> seen;
            for (Entry& entry : m_entries) {
                const QString folded = fold(entry.key);
                const auto it = seen.constFind(folded);
                if (it != seen.cend()) {
                    // The earlier entry keeps its place and takes the later value: if C in A, B, C
                    // is rewritten to A, the result is A with C's value, then B.
                    unique[std::size_t(*it)].value = entry.value;
                    continue;
                }
                seen.insert(folded, int(unique.size()));
                unique.push_back(std::move(entry));
            }
            m_entries = std::move(unique);
            reindex();
        }
        return changed;
    }
    bool anyOf(const std::function<bool(const Entry&)>& predicate) const
    {
        return std::any_of(m_entries.begin(), m_entries.end(), predicate);
    }
    const std::vector<Entry>& entries() const { return m_entries; }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }
    // Order and the exact spelling of keys count here, unlike in find.
    bool operator==(const KeyedStore& other) const
    {
        if (m_entries.size() != other.m_entries.size())
            return false;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].key != other.m_entries[i].key ||
                !(m_entries[i].value == other.m_entries[i].value))
                return false;
        }
        return true;
    }

    // The separator keeps the parts apart, so the keys (ab, c) and (a, bc) fold to different
    // texts.
    static QString fold(const QStringList& key) { return key.join(QChar(0x1f)).toCaseFolded(); }

private:
    void reindex()
    {
        m_index.clear();
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_index.insert(fold(m_entries[i].key), int(i));
    }

    std::vector<Entry> m_entries;
    QHash<QString, int> m_index;
};

} // namespace qelvo
