/*
 * Hands the arguments to velmora::run, whose result becomes the exit code.
 */
#include "velmora/start.h"

int main(int argc, char **argv)
{
    return velmora::run(argc, argv);
}
