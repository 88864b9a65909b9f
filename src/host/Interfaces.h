#pragma once

#include "host/HostExport.h"

#include <QUuid>
#include <utility>

namespace host {

inline const QUuid IID_IInterface{"{00000000-0000-0000-C000-000000000046}"};

// The root of every interface the host and a module exchange. Every interface
// derives from it *virtually*, so that a class implementing several of them has
// one IInterface and therefore one reference count, and IInterface* converts
// without ambiguity.
//
// Lifetime rules, the same on both sides of the plug-in boundary:
// - an object is created on the heap with a count of 0 and lives while counted
//   references exist; the Release that brings the count to 0 deletes it at once,
//   so the order in which references go is the order in which objects go;
// - QueryInterface writes a pointer of the *requested* interface type into
//   *out (already counted) and answers true, or writes nullptr and answers false;
// - everything runs on the user-interface thread: the count is not atomic.
class VINDRA_HOST_EXPORT IInterface {
public:
    static const QUuid& iid() { return IID_IInterface; }

    virtual bool QueryInterface(const QUuid& iid, void** out) = 0;
    virtual int AddRef() = 0;
    virtual int Release() = 0;

protected:
    // Objects go through Release only, never through delete on an interface.
    virtual ~IInterface() = default;
};

// An intrusive reference: AddRef when it takes a pointer, Release when it lets go.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new counted reference to p (AddRef).
    ComPtr(T* p) : m_p(p) { addRef(); }
    ComPtr(const ComPtr& o) : m_p(o.m_p) { addRef(); }
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    ComPtr(const ComPtr<U>& o) : m_p(o.get()) { addRef(); }
    template <class U>
    ComPtr(ComPtr<U>&& o) noexcept : m_p(o.detach()) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& o)
    {
        ComPtr(o).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept
    {
        ComPtr(std::move(o)).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    // Wraps a reference that is already counted (an out parameter, a detached
    // pointer) without another AddRef.
    static ComPtr adopt(T* p)
    {
        ComPtr r;
        r.m_p = p;
        return r;
    }
    // Releases what is held and takes over p without AddRef.
    void attach(T* p)
    {
        reset();
        m_p = p;
    }
    // Gives up the held reference without Release; the caller now owns it.
    [[nodiscard]] T* detach() { return std::exchange(m_p, nullptr); }
    // For an out parameter of type T**: releases what is held, and the callee's
    // already counted pointer is adopted.
    [[nodiscard]] T** put()
    {
        reset();
        return &m_p;
    }
    void reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    void swap(ComPtr& o) noexcept { std::swap(m_p, o.m_p); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Asks the object for another of its interfaces; null when it has none.
    template <class U>
    ComPtr<U> query() const
    {
        void* raw = nullptr;
        if (m_p && m_p->QueryInterface(U::iid(), &raw))
            return ComPtr<U>::adopt(static_cast<U*>(raw));
        return {};
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_p == b.m_p; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    void addRef()
    {
        if (m_p)
            m_p->AddRef();
    }
    T* m_p = nullptr;
};

// Answers a QueryInterface with the given interface of an object: counted, as
// the caller expects.
template <class I>
bool provideInterface(I* object, void** out)
{
    if (!out)
        return false;
    *out = object;
    if (!object)
        return false;
    object->AddRef();
    return true;
}

// The implementation of IInterface for a class implementing the interfaces
// Ifaces (each with a static iid()): one count for all of them. QueryInterface
// answers IInterface and each of Ifaces; a derived class that answers more
// overrides it and falls back to this one.
template <class... Ifaces>
class TInterfacedObject : public Ifaces... {
public:
    TInterfacedObject() = default;
    TInterfacedObject(const TInterfacedObject&) = delete;
    TInterfacedObject& operator=(const TInterfacedObject&) = delete;

    bool QueryInterface(const QUuid& iid, void** out) override
    {
        if (!out)
            return false;
        *out = nullptr;
        if (iid == IID_IInterface)
            return provideInterface(static_cast<IInterface*>(this), out);
        return (... || (iid == Ifaces::iid() && provideInterface(static_cast<Ifaces*>(this), out)));
    }
    int AddRef() override { return ++m_refCount; }
    int Release() override
    {
        const int left = --m_refCount;
        if (left == 0) {
            // Virtual calls still reach the most derived class here, unlike in
            // a destructor: the place for clean-up that derived classes refine.
            BeforeDestruction();
            delete this;
        }
        return left;
    }
    int refCount() const { return m_refCount; }

protected:
    ~TInterfacedObject() override = default;
    virtual void BeforeDestruction() {}

private:
    int m_refCount = 0;
};

// A new object held by its first reference.
template <class T, class... Args>
ComPtr<T> makeInterfaced(Args&&... args)
{
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace host
