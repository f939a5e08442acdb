#pragma once
// Wraps one display source for the text rules; the rules ask their six questions through it.
// A cheap value: copies share the source. The source must answer from any thread the
// resolver is used on (see the source's own contract).

#include "Model/LinkedRecordDisplaySource.h"

#include <memory>
#include <utility>

namespace zavovoz {

class LinkedRecordDisplayResolver {
public:
    explicit LinkedRecordDisplayResolver(std::shared_ptr<const LinkedRecordDisplaySource> source)
        : m_source(std::move(source))
    {
    }

    // A resolver that owns a copy of the given source.
    template <typename Source> static LinkedRecordDisplayResolver owning(Source source)
    {
        return LinkedRecordDisplayResolver(std::make_shared<const Source>(std::move(source)));
    }
    // A resolver over a source the caller keeps alive for as long as the resolver is used.
    static LinkedRecordDisplayResolver borrowing(const LinkedRecordDisplaySource& source)
    {
        return LinkedRecordDisplayResolver(std::shared_ptr<const LinkedRecordDisplaySource>(
            std::shared_ptr<const LinkedRecordDisplaySource>(), &source));
    }

    const LinkedRecordDisplaySource& source() const { return *m_source; }

private:
    std::shared_ptr<const LinkedRecordDisplaySource> m_source;
};

} // namespace zavovoz
