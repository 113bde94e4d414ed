// The framework core library; its classes arrive one file each.
