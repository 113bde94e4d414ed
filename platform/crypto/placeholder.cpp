// Cipher and digest helpers over the system's crypto library.
