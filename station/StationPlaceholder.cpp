// The station's window, server and board are built on this library.
namespace station {
int placeholder()
{
    return 0;
}
} // namespace station
