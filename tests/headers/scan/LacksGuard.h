// No include guard: a second include defines the struct again.
struct LacksGuard
{
    int value = 0;
};
