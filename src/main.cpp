/*
 * Hands the command line to bvrRunReader and exits with the status it returns.
 */
#include "BVRStartup.h"

int main(int argc, char **argv)
{
    return bvrRunReader(argc, argv);
}
