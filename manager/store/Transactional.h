#pragma once

#include <utility>

// Gives a database class `transaction(work)`: all of `work` is written, or none of it. The class
// supplies begin(), commit() and rollback() and befriends this template. A transaction started
// inside another one joins it: it is written with the outer one, and its failure undoes both.
template <typename Derived> class Transactional {
public:
    template <typename F> void transaction(F &&work)
    {
        auto &self = static_cast<Derived &>(*this);
        if (m_depth > 0) {
            Depth inner(m_depth);
            std::forward<F>(work)();
            return;
        }
        self.begin();
        try {
            Depth outer(m_depth);
            std::forward<F>(work)();
        } catch (...) {
            self.rollback();
            throw;
        }
        self.commit();
    }

private:
    struct Depth {
        explicit Depth(int &d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
        int &depth;
    };
    int m_depth = 0;
};
