#pragma once

#include <utility>

// Gives a database class `transaction(work)`: all of `work` is written, or none of it. The class
// supplies begin(), commit() and rollback() and befriends this template.
template <typename Derived> class Transactional {
public:
    template <typename F> void transaction(F &&work)
    {
        auto &self = static_cast<Derived &>(*this);
        self.begin();
        try {
            std::forward<F>(work)();
        } catch (...) {
            self.rollback();
            throw;
        }
        self.commit();
    }
};
